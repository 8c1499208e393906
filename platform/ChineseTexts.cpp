/*
 * Sets a Simplified Chinese default locale without group separators and installs Qt's own Chinese
 * translation. The translator is parented to the application and lives as long as it does. If
 * loading or installing fails, it is deleted and a warning is logged.
 */
#include "platform/ChineseTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QTranslator *useChineseTexts()
{
    QLocale chinese(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
    // OmitGroupSeparator writes 12345 rather than 12,345, and RejectGroupSeparator makes parsing
    // refuse 12,345.
    chinese.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    QLocale::setDefault(chinese);

    auto *qtTexts = new QTranslator(QCoreApplication::instance());
    // Looks in Qt's translations folder for a file whose name starts with qt_ followed by a name
    // matching the locale.
    if (!qtTexts->load(chinese, QStringLiteral("qt"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(qtTexts)) {
        delete qtTexts;
        qWarning("Qt's Chinese translation is missing (package qt6-translations-l10n): Qt's own texts stay English");
        return nullptr;
    }
    return qtTexts;
}
