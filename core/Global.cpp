/*
 * Holds the program's settings, loaded from and saved to an ini file in the program folder that is
 * named after the executable. One table ties each key name to a member pointer and a default, so
 * loading and saving walk the same keys in the same order. Loading reads section "judge" and
 * saving writes "Judge"; IniFile matches section names without regard to case, so both reach the
 * same section.
 */
#include "core/Global.h"

#include "core/IniFile.h"
#include "platform/ProgramFolder.h"

TGlobal *GlobalSettings = nullptr;

namespace {
const QString ReadSection = QStringLiteral("judge");
const QString WriteSection = QStringLiteral("Judge");

QString iniNameFor(const QString &programName)
{
    // The executable's name with its extension, if any, replaced by ".ini".
    const qsizetype dot = programName.lastIndexOf(QLatin1Char('.'));
    // "app.exe" has its dot at 3, and 7 - 3 = 4, so the name becomes "app.ini"; "my.program" gives
    // 10 - 2 = 8 > 4 and becomes "my.program.ini"; a name whose only dot is at position 0 keeps
    // that dot.
    const QString stem = dot > 0 && programName.size() - dot <= 4 ? programName.left(dot) : programName;
    return stem + QStringLiteral(".ini");
}
} // namespace

const std::vector<TGlobal::Key> &TGlobal::keys()
{
    // Built once, on the first call; a key's default is used when the file does not have that key.
    static const std::vector<Key> table = {
        {"str_zg", &TGlobal::StrZg, QString()},
        {"str_kj", &TGlobal::StrKj, QString()},
        {"str_skr", &TGlobal::LastCashier, QString()},
        {"str_bt", &TGlobal::StrBt, QString()},
        {"str_qy", &TGlobal::StrQy, QString()},
        {"strdyf", &TGlobal::PrintOnSlipSave, QStringLiteral("N")},
        {"strdyfs1", &TGlobal::PrintOption1, QStringLiteral("Y")},
        {"strdyfs2", &TGlobal::PrintOption2, QStringLiteral("N")},
        {"str_gsmc", &TGlobal::CompanyName, QStringLiteral("康宁大药房")},
        {"str_gsdh", &TGlobal::CompanyPhone, QStringLiteral("0571-86001234")},
        {"str_gsdz", &TGlobal::CompanyAddress, QStringLiteral("杭州市西湖区文三路100号")},
        {"strdyhs", &TGlobal::LinesPerPage, QStringLiteral("5")},
        {"stra2", &TGlobal::PaperType, QStringLiteral("Y")},
        {"strdjjy", &TGlobal::RememberCustomerPrice, QStringLiteral("Y")},
        {"strautopath", &TGlobal::AutoBackupFolder, QString()},
        {"strjskfs", &TGlobal::DefaultPaymentMethod, QStringLiteral("现金")},
        {"strjtp", &TGlobal::PrintPicture, QString()},
        {"strjczy", &TGlobal::LastOperatorCode, QStringLiteral("861")},
        {"strdyem", &TGlobal::PrintQrCode, QStringLiteral("是")},
        {"s_savedy", &TGlobal::PrintOnSaveOnly, QStringLiteral("是")},
        {"s_dyfs", &TGlobal::SaveOnlyCopies, QStringLiteral("1")},
        {"ss_xsd", &TGlobal::AmountDecimals, QStringLiteral("0")},
        {"stryyk", &TGlobal::VoiceName, QString()},
        {"stryysd", &TGlobal::VoiceRate, QStringLiteral("-2")},
        {"ss_qz", &TGlobal::DoorbellBeforeCall, QStringLiteral("是")},
        {"ss_hz", &TGlobal::CallSuffix, QStringLiteral("取药")},
        {"ss_yydx", &TGlobal::VoiceVolume, QStringLiteral("100")},
    };
    return table;
}

TGlobal::TGlobal()
{
    IniFileName = ProgramFolder::path() + iniNameFor(ProgramFolder::programName());
    LoadSettings();
}

// SaveSettings may throw AppError, so the destructor is declared noexcept(false) to let that error
// leave it.
TGlobal::~TGlobal() noexcept(false) { SaveSettings(); }

void TGlobal::LoadSettings()
{
    const IniFile file(IniFileName);
    for (const Key &key : keys())
        this->*key.field = file.readString(ReadSection, QString::fromLatin1(key.name), key.defaultValue);
}

void TGlobal::SaveSettings()
{
    QList<QPair<QString, QString>> entries;
    for (const Key &key : keys())
        entries.append({QString::fromLatin1(key.name), this->*key.field});
    // One rewrite: the other program or a test reading the file meanwhile
    // sees it either before or after the save, never with half the keys.
    IniFile(IniFileName).writeStrings(WriteSection, entries);
}
