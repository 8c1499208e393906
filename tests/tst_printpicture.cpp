/*
 * Drives the main window's print-picture buttons through scripted file dialogs and checks what
 * each choice leaves behind. Pictures are written to the fixture's data folder, chosen with
 * BitBtn42 and cleared with BitBtn43. The tests then inspect the resulting qm88.jpg (and qm99.bmp
 * for .jpg input), the PrintPicture setting both in GlobalSettings and in a new TGlobal, Edit28
 * and Image1. The JPEG helpers read header bytes directly, so quality and density are checked
 * against the file as written, not as decoded.
 */
#include "core/DataMod.h"
#include "core/Global.h"
#include "core/MainWindow.h"
#include "platform/Errors.h"
#include "sales/SlipPrintTables.h"
#include "support/SlipFixture.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QtTest>

namespace {

// The luminance quantisation table of a JPEG file (the first one it defines).
QList<int> luminanceTable(const QByteArray &jpeg)
{
    // FF DB is the JPEG define-quantisation-table marker; the two bytes after it are the segment
    // length, and the byte at marker + 4 holds precision in its high nibble and table id in its
    // low one.
    const qsizetype marker = jpeg.indexOf("\xFF\xDB");
    QList<int> table;
    if (marker < 0)
        return table;
    // A non-zero precision nibble means 16-bit big-endian entries, so entry i starts at marker + 5
    // + 2i instead of marker + 5 + i.
    const bool wide = (uchar(jpeg.at(marker + 4)) >> 4) != 0;
    for (int i = 0; i < 64; ++i) {
        const qsizetype at = marker + 5 + (wide ? 2 * i : i);
        table << (wide ? (uchar(jpeg.at(at)) << 8 | uchar(jpeg.at(at + 1))) : uchar(jpeg.at(at)));
    }
    return table;
}

// The JFIF density as "units x y".
QString density(const QByteArray &jpeg)
{
    // The identifier is followed by two version bytes, so the units byte is at +7 and the 16-bit X
    // and Y densities at +8 and +10; "1 300 300" is 300 by 300 dots per inch.
    const qsizetype jfif = jpeg.indexOf(QByteArray("JFIF\0", 5));
    if (jfif < 0)
        return {};
    auto word = [&](qsizetype at) { return uchar(jpeg.at(at)) << 8 | uchar(jpeg.at(at + 1)); };
    return QStringLiteral("%1 %2 %3").arg(int(uchar(jpeg.at(jfif + 7)))).arg(word(jfif + 8)).arg(word(jfif + 10));
}

// An unopenable file gives an empty array, which then fails the caller's comparison.
QByteArray contents(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An unreadable file gives an invalid QColor, whose channels read as zero and fail the "> 240"
// checks.
QColor centreOf(const QString &file)
{
    const QImage picture(file);
    return picture.isNull() ? QColor() : picture.pixelColor(picture.width() / 2, picture.height() / 2);
}

struct PictureFixture : SlipFixture {
    // Each test starts with PictureBmpFile empty, whatever an earlier test left in it.
    PictureFixture() { PictureBmpFile.clear(); }

    QString file(const QString &name) const { return data.folder() + name; }
    QString workJpeg() const { return file(QStringLiteral("qm88.jpg")); }
    QString workBitmap() const { return file(QStringLiteral("qm99.bmp")); }

    // A picture of that size and colour saved under name, in the format its suffix names.
    QString picture(const QString &name, QSize size, const QColor &colour, const char *format)
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(colour);
        const QString path = file(name);
        // A failed save is recorded as a failure of the running test.
        QTest::qVerify(image.save(path, format), "save", "picture not saved", __FILE__, __LINE__);
        return path;
    }

    void choose(const QString &path)
    {
        // The answer is queued before the click because the button opens its dialog while handling
        // the click, and the scripted prompts reply from that queue.
        prompts.answerText(path);
        window().BitBtn42->click();
    }

    // Reads from a freshly constructed TGlobal, so the check does not rely on the shared
    // GlobalSettings instance the window just changed.
    static QString storedPicture() { return TGlobal().PrintPicture; }
};

} // namespace

class PrintPictureTest : public QObject {
    Q_OBJECT

private slots:
    void choosingAPictureMakesTheWorkFile()
    {
        PictureFixture f;
        f.choose(f.picture(QStringLiteral("code.png"), {200, 200}, Qt::red, "png"));
        QCOMPARE(f.prompts.messages(), QStringList());
        const ScriptedPrompts::Shown dialog = f.prompts.shown().constFirst();
        QCOMPARE(dialog.kind, QStringLiteral("open"));
        QCOMPARE(dialog.caption, QStringLiteral("导入照片窗口----") + TFormmain::DeskTitle);
        QCOMPARE(dialog.filter, QStringLiteral("All (*.jpg;*.jpeg;*.bmp;*.png)|*.jpg;*.jpeg;*.bmp;*.png|JPEG Image "
                                               "File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|Bitmaps "
                                               "(*.bmp)|*.bmp|Png(*.png)|*.png"));

        const QByteArray jpeg = contents(f.workJpeg());
        QVERIFY(jpeg.startsWith("\xFF\xD8"));
        const QImage made = QImage::fromData(jpeg);
        QCOMPARE(made.size(), QSize(200, 200));
        QCOMPARE(density(jpeg), QStringLiteral("1 300 300"));
        const QList<int> table = luminanceTable(jpeg);
        QCOMPARE(table.size(), 64);
        // Lower JPEG quality scales the table up, so any entry above 5 shows the work file was
        // written at a lower quality than expected.
        QVERIFY2(*std::max_element(table.cbegin(), table.cend()) <= 5, "not quality 98");
        // The source was pure red, so a centre red above 240 shows the content survived the
        // re-encoding.
        QVERIFY(made.pixelColor(100, 100).red() > 240);

        QCOMPARE(GlobalSettings->PrintPicture, f.workJpeg());
        QCOMPARE(PictureFixture::storedPicture(), f.workJpeg());
        QCOMPARE(f.window().Edit28->text(), f.workJpeg());
        QCOMPARE(f.window().Image1->pixmap().size(), QSize(200, 200));
    }

    void onlyAJpgFileGoesThroughTheBitmap_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<bool>("throughBitmap");
        // The mixed-case row shows the suffix test ignores case, while the .jpeg row shows only
        // the three-letter suffix takes the bitmap route.
        QTest::newRow(".JpG") << "photo.JpG" << QByteArray("jpeg") << true;
        QTest::newRow(".jpeg") << "photo.jpeg" << QByteArray("jpeg") << false;
        QTest::newRow(".png") << "photo.png" << QByteArray("png") << false;
        QTest::newRow(".bmp") << "photo.bmp" << QByteArray("bmp") << false;
    }

    void onlyAJpgFileGoesThroughTheBitmap()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        QFETCH(bool, throughBitmap);
        PictureFixture f;
        f.choose(f.picture(name, {60, 40}, Qt::blue, format.constData()));
        QCOMPARE(f.prompts.messages(), QStringList());
        // The work bitmap exists exactly when the picture went through it, so its absence for
        // other suffixes is part of the check.
        QCOMPARE(QFileInfo::exists(f.workBitmap()), throughBitmap);
        if (throughBitmap)
            QCOMPARE(QImage(f.workBitmap()).size(), QSize(60, 40));
        QCOMPARE(QImage(f.workJpeg()).size(), QSize(60, 40));
        QVERIFY(centreOf(f.workJpeg()).blue() > 240);
    }

    // A transparent picture is flattened onto white.
    void transparencyBecomesWhite()
    {
        PictureFixture f;
        // JPEG has no alpha channel, so the fully transparent fill must come out near white rather
        // than black.
        f.choose(f.picture(QStringLiteral("clear.png"), {20, 20}, Qt::transparent, "png"));
        const QColor centre = centreOf(f.workJpeg());
        QVERIFY(centre.red() > 250 && centre.green() > 250 && centre.blue() > 250);
    }

    void choosingTwiceOverwritesBothWorkFiles()
    {
        PictureFixture f;
        // The first picture is red and the second blue, so blue centres in both work files prove
        // the second choice replaced the first.
        f.choose(f.picture(QStringLiteral("first.jpg"), {30, 30}, Qt::red, "jpeg"));
        f.choose(f.picture(QStringLiteral("second.jpg"), {30, 30}, Qt::blue, "jpeg"));
        QCOMPARE(f.prompts.messages(), QStringList());
        QVERIFY(centreOf(f.workBitmap()).blue() > 240);
        QVERIFY(centreOf(f.workJpeg()).blue() > 240);
        QCOMPARE(PictureFixture::storedPicture(), f.workJpeg());
    }

    void cancelledChoiceChangesNothing()
    {
        PictureFixture f;
        GlobalSettings->PrintPicture = QStringLiteral("/kept.jpg");
        f.prompts.answerCancel();
        f.window().BitBtn42->click();
        QCOMPARE(f.prompts.messages(), QStringList());
        QCOMPARE(GlobalSettings->PrintPicture, QStringLiteral("/kept.jpg"));
        // No work JPEG on disk shows the cancelled dialog wrote nothing.
        QVERIFY(!QFileInfo::exists(f.workJpeg()));
    }

    // A picture that cannot be read leaves the setting and its file as they were.
    void unreadableChoiceKeepsTheSetting_data()
    {
        QTest::addColumn<QString>("name");
        // An empty reason is contained in every message, so those rows check only that the file
        // name appears.
        QTest::addColumn<QString>("reason"); // part of the reader's words in the message
        QTest::newRow("png") << "broken.png" << "";
        QTest::newRow("jpg") << "broken.jpg" << "";
        QTest::newRow("jpg cut off halfway") << "halfway.jpg" << "premature end";
    }

    void unreadableChoiceKeepsTheSetting()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        PictureFixture f;
        // Choosing and then clearing leaves an empty setting but a work JPEG on disk, whose bytes
        // must survive the failed choice.
        f.choose(f.picture(QStringLiteral("good.png"), {30, 30}, Qt::red, "png"));
        f.window().BitBtn43->click();
        // Drops the clearing confirmation so the single-message check below counts only the
        // failure.
        f.prompts.clear();
        const QByteArray madeBefore = contents(f.workJpeg());
        QByteArray bytes = "no picture at all";
        if (!reason.isEmpty()) {
            // A whole JPEG of varied colours, then only its first half.
            QImage image(120, 120, QImage::Format_RGB32);
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    image.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (x * 5 + y * 91) % 256));
            bytes.clear();
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(image.save(&buffer, "jpeg", 90));
            bytes.truncate(bytes.size() / 2);
        }
        QFile broken(f.file(name));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write(bytes);
        broken.close();

        f.choose(broken.fileName());
        QCOMPARE(f.prompts.messages().size(), 1);
        QVERIFY(f.prompts.messages().constFirst().contains(name));
        QVERIFY2(f.prompts.messages().constFirst().contains(reason), qPrintable(f.prompts.messages().constFirst()));
        // The setting was emptied by the clear, so it must still be empty here.
        QCOMPARE(GlobalSettings->PrintPicture, QString());
        QCOMPARE(PictureFixture::storedPicture(), QString());
        QCOMPARE(f.window().Edit28->text(), QString());
        QCOMPARE(contents(f.workJpeg()), madeBefore);
    }

    // Cleared, the slips print the shipped logo.bmp again.
    void clearingFallsBackToTheShippedPicture()
    {
        PictureFixture f;
        f.choose(f.picture(QStringLiteral("code.png"), {50, 50}, Qt::red, "png"));
        f.window().BitBtn43->click();
        // The clear reports through the prompts once, with no file dialog involved.
        QCOMPARE(f.prompts.messages(), QStringList{"清除成功"});
        QCOMPARE(GlobalSettings->PrintPicture, QString());
        QCOMPARE(PictureFixture::storedPicture(), QString());
        QCOMPARE(f.window().Edit28->text(), QString());
        QVERIFY(f.window().Image1->pixmap().isNull());
        // Clearing leaves the work JPEG on disk; only the setting, the edit and the preview are
        // emptied.
        QVERIFY(QFileInfo::exists(f.workJpeg()));

        // The shipped logo is placed in the data folder, where the slip printing looks for it once
        // no picture is set.
        QVERIFY(QFile::copy(QStringLiteral(KQR_SOURCE_DIR "/resources/logo.bmp"), f.file(QStringLiteral("logo.bmp"))));
        GlobalSettings->PrintQrCode = QStringLiteral("是");
        f.window().Edit3->setText(QStringLiteral("张三丰"));
        f.addLine(QStringLiteral("药"), QStringLiteral("2"), QStringLiteral("1"));
        runGuarded([&] { SlipPrintTables::of(f.window())->fill(SlipPrintPath::Preview); });
        // An unchanged message list shows filling the preview raised no further prompts.
        QCOMPARE(f.prompts.messages(), QStringList{"清除成功"});
        // The tp column of tb_khb holds the picture the slip prints, stored as JPEG bytes.
        const QByteArray printed = f.data.scalar(QStringLiteral("select tp from tb_khb")).toByteArray();
        QVERIFY(printed.startsWith("\xFF\xD8"));
        const QImage logo(f.file(QStringLiteral("logo.bmp")));
        const QImage fromPrint = QImage::fromData(printed, "jpeg");
        QCOMPARE(fromPrint.size(), logo.size());
        const QColor printedCentre = fromPrint.pixelColor(logo.width() / 2, logo.height() / 2);
        const QColor logoCentre = logo.pixelColor(logo.width() / 2, logo.height() / 2);
        // JPEG is lossy, so the centre colour is allowed to differ from the logo by up to 7 per
        // channel.
        QVERIFY(std::abs(printedCentre.green() - logoCentre.green()) < 8);
        QVERIFY(std::abs(printedCentre.red() - logoCentre.red()) < 8);
        QVERIFY(!f.window().Image4->pixmap().isNull());
    }
};

QTEST_MAIN(PrintPictureTest)
#include "tst_printpicture.moc"
