/*
 * Reads, converts and writes the print picture with Qt image I/O. Every read goes through
 * readPicture, which catches the JPEG decoder's truncation warning for that read and turns it, or
 * a null image, into AppError. PreparePrintPicture turns the bitmap named by PictureBmpFile into
 * the work file PictureJpgFile. slipPicture gives a print its JPEG bytes, passing JPEG files
 * through and recompressing others with jpegReady and writeJpeg.
 */
#include "sales/PrintPicture.h"

#include "core/DataMod.h"
#include "core/Global.h"
#include "platform/Errors.h"
#include "platform/ProgramFolder.h"

#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSaveFile>

namespace PrintPicture {

namespace {

// Indexes of the filter list that resampling maps to Qt::FastTransformation; every other index
// resamples smoothly.
constexpr int NoFilter = 0;
constexpr int NearestFilter = 7;

AppError cannotRead(const QString &file, const QString &reason)
{
    return AppError(QStringLiteral("图片“%1”无法读取：%2").arg(file, reason));
}

AppError cannotWrite(const QString &file, const QString &reason)
{
    return AppError(QStringLiteral("图片无法写入“%1”：%2").arg(file, reason));
}

// The JPEG reader says only in a warning that the file ended before the
// picture did, and gives the picture with its missing part grey. Its
// warnings are caught while one picture is read.
class JpegReaderWarnings {
public:
    // The newest instance receives caught warnings through s_current; the destructor reinstalls
    // whatever handler was current at construction and stops catching.
    JpegReaderWarnings()
    {
        s_current = this;
        s_previous = qInstallMessageHandler(&note);
    }
    ~JpegReaderWarnings()
    {
        qInstallMessageHandler(s_previous);
        s_current = nullptr;
    }
    JpegReaderWarnings(const JpegReaderWarnings &) = delete;
    JpegReaderWarnings &operator=(const JpegReaderWarnings &) = delete;

    // The reader's own words when it ran out of data; empty when it did not.
    QString endedEarly() const
    {
        for (const QString &warning : m_warnings)
            if (warning.contains(QLatin1String("premature end"), Qt::CaseInsensitive))
                return warning.trimmed();
        return {};
    }

private:
    // Only warnings of the category qt.gui.imageio.jpeg are kept while an instance is current; any
    // other message goes on to the handler installed before, if there was one.
    static void note(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (s_current && type == QtWarningMsg && qstrcmp(context.category, "qt.gui.imageio.jpeg") == 0) {
            s_current->m_warnings << message;
            return;
        }
        if (s_previous)
            s_previous(type, context, message);
    }

    static inline JpegReaderWarnings *s_current = nullptr;
    static inline QtMessageHandler s_previous = nullptr;
    QStringList m_warnings;
};

// The catcher is created before read() so it sees this picture's decoder messages; a truncated
// JPEG reads as a non-null image, so only the caught warning reveals it.
QImage readPicture(QImageReader &reader, const QString &file)
{
    const JpegReaderWarnings warnings;
    QImage picture = reader.read();
    if (picture.isNull())
        throw cannotRead(file, reader.errorString());
    // Half a picture is no picture to print.
    if (const QString reason = warnings.endedEarly(); !reason.isEmpty())
        throw cannotRead(file, reason);
    return picture;
}

void show(QLabel *view, const QImage &picture) { view->setPixmap(QPixmap::fromImage(picture)); }

// A JPEG holds no alpha channel: 8-bit RGB, transparent parts white.
QImage jpegReady(const QImage &picture)
{
    // Drawing onto a white-filled RGB888 image composites any alpha over white: a fully
    // transparent pixel ends white, and black at half opacity ends a mid grey near 128,128,128.
    QImage rgb(picture.size(), QImage::Format_RGB888);
    rgb.fill(Qt::white);
    {
        QPainter painter(&rgb);
        painter.drawImage(0, 0, picture);
    }
    rgb.setDotsPerMeterX(picture.dotsPerMeterX());
    rgb.setDotsPerMeterY(picture.dotsPerMeterY());
    return rgb;
}

void writeJpeg(const QImage &picture, QIODevice *device, const QString &target)
{
    QImageWriter writer(device, "jpeg");
    writer.setQuality(JpegQuality);
    if (!writer.write(jpegReady(picture)))
        throw cannotWrite(target, writer.errorString());
}

Qt::TransformationMode resampling(int filter)
{
    // For example index 0 or 7 gives fast scaling and index 3 smooth; a negative index never gets
    // here, because PreparePrintPicture then skips scaling.
    return filter == NoFilter || filter == NearestFilter ? Qt::FastTransformation : Qt::SmoothTransformation;
}

} // namespace

QString bitmapWorkFile() { return ProgramFolder::path() + QStringLiteral("qm99.bmp"); }
QString jpegWorkFile() { return ProgramFolder::path() + QStringLiteral("qm88.jpg"); }
QString shippedPicture() { return ProgramFolder::path() + QStringLiteral("logo.bmp"); }

void JpegFileToBmp(const QString &source, const QString &target)
{
    // The reader is fixed to the JPEG decoder and does not probe the content, so a file that is no
    // JPEG fails in readPicture instead of decoding as another format.
    QImageReader reader(source, "jpeg");
    reader.setDecideFormatFromContent(false);
    const QImage picture = readPicture(reader, source);
    QImageWriter writer(target, "bmp");
    if (!writer.write(picture))
        throw cannotWrite(target, writer.errorString());
}

void PreparePrintPicture(const Views &views)
{
    // With no bitmap on disk, the views and any earlier work file are left as they are.
    if (!QFileInfo::exists(PictureBmpFile))
        return;
    views.source->clear();
    views.destination->clear();
    QImageReader reader(PictureBmpFile);
    // The file's own size, from its parameters.
    const QSize size = reader.size();
    const QImage source = readPicture(reader, PictureBmpFile);
    show(views.source, source);
    QImage destination = source;
    destination.setDotsPerMeterX(DotsPerMetre);
    destination.setDotsPerMeterY(DotsPerMetre);
    // The hidden filter list stays at "None", and the size is the picture's own.
    const int filter = views.filter->currentIndex();
    // No selected filter (-1) or a size of zero or less skips scaling; otherwise a 400 by 400 file
    // is scaled to 400 by 400, so only the resampling path differs.
    if (filter >= 0 && size.width() > 0 && size.height() > 0)
        destination = destination.scaled(size, Qt::IgnoreAspectRatio, resampling(filter));
    show(views.destination, destination);
    // An earlier work file stays whole until the new one is complete.
    QSaveFile work(PictureJpgFile);
    if (!work.open(QIODevice::WriteOnly))
        throw cannotWrite(PictureJpgFile, work.errorString());
    // If writeJpeg throws, work is destroyed uncommitted and its temporary file is dropped,
    // leaving the earlier work file.
    writeJpeg(destination, &work, PictureJpgFile);
    if (!work.commit())
        throw cannotWrite(PictureJpgFile, work.errorString());
}

QByteArray slipPicture(QLabel *view)
{
    QString file = GlobalSettings->PrintPicture;
    if (!QFileInfo(file).isFile())
        file = shippedPicture();
    if (!QFileInfo(file).isFile())
        throw AppError(QStringLiteral("找不到打印图片“%1”").arg(file));
    QImageReader reader(file);
    // The detected format decides below whether the file's bytes are sent unchanged or the decoded
    // picture is recompressed at JpegQuality.
    const QByteArray format = reader.format();
    const QImage picture = readPicture(reader, file);
    show(view, picture);
    // The picture was already read by readPicture, so a truncated JPEG throws before its raw bytes
    // could be returned.
    if (format == "jpeg") {
        QFile jpeg(file);
        if (!jpeg.open(QIODevice::ReadOnly))
            throw cannotRead(file, jpeg.errorString());
        return jpeg.readAll();
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    writeJpeg(picture, &buffer, file);
    return bytes;
}

} // namespace PrintPicture
