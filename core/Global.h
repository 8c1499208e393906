#pragma once
#include <QString>
#include <vector>

// The 27 settings of one program, kept as text in its settings file.
class TGlobal {
public:
    // Computes IniFileName and loads the file.
    TGlobal();
    // Saves before going away.
    virtual ~TGlobal() noexcept(false);

    TGlobal(const TGlobal &) = delete;
    TGlobal &operator=(const TGlobal &) = delete;

    void LoadSettings();
    // Throws AppError "Unable to write to <path>"; the file then stays as it was.
    void SaveSettings();

    QString IniFileName;

    QString StrZg;
    QString StrKj;
    QString LastCashier;
    QString StrBt;
    QString StrQy;
    QString PrintOnSlipSave;
    QString PrintOption1;
    QString PrintOption2;
    QString CompanyName;
    QString CompanyPhone;
    QString CompanyAddress;
    QString LinesPerPage;
    QString PaperType;
    QString RememberCustomerPrice;
    QString AutoBackupFolder;
    QString DefaultPaymentMethod;
    QString PrintPicture;
    QString LastOperatorCode;
    QString PrintQrCode;
    QString PrintOnSaveOnly;
    QString SaveOnlyCopies;
    QString AmountDecimals;
    QString VoiceName;
    QString VoiceRate;
    QString DoorbellBeforeCall;
    QString CallSuffix;
    QString VoiceVolume;

    struct Key {
        const char *name;
        QString TGlobal::*field;
        QString defaultValue;
    };
    // The keys in the order in which they are loaded and saved.
    static const std::vector<Key> &keys();
};

// The one settings object of the run.
extern TGlobal *GlobalSettings;
