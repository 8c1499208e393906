#pragma once
#include <QByteArray>
#include <QString>

class QComboBox;
class QLabel;

// The picture a slip prints (usually a two-dimensional code): the JPEG work
// file that the settings page prepares from a chosen picture, and the JPEG
// data a print writes into its first header row.
namespace PrintPicture {
// The work file's resolution (300 dpi) and the quality of every JPEG made here.
constexpr int DotsPerMetre = 11811;
constexpr int JpegQuality = 98;

// Work files in the program folder: a chosen ".jpg" file as a bitmap, and the
// prepared picture.
QString bitmapWorkFile();
QString jpegWorkFile();
// The picture shipped beside the programs, printed while PrintPicture names no file.
QString shippedPicture();

// Decodes the JPEG file source and saves it to target as a bitmap. Throws
// AppError when source is no readable JPEG or target cannot be written.
void JpegFileToBmp(const QString &source, const QString &target);

// The hidden views the preparation works on, and the resample filter list.
struct Views {
    QLabel *source;
    QLabel *destination;
    QComboBox *filter;
};

// Turns PictureBmpFile into the JPEG work file PictureJpgFile: the same size,
// 300 dpi, quality 98, 8-bit RGB with transparency flattened onto white. Does
// nothing when PictureBmpFile does not exist. Throws AppError when the picture
// cannot be read or the work file cannot be written.
void PreparePrintPicture(const Views &views);

// The picture of a slip print as JPEG data: the file PrintPicture names, or
// the shipped picture when that file does not exist, shown in view. A JPEG
// file's bytes come as they are; any other picture is compressed. Throws
// AppError when neither file exists or the picture cannot be read.
QByteArray slipPicture(QLabel *view);
} // namespace PrintPicture
