#pragma once

class QTranslator;

// Qt's own texts in Simplified Chinese: the buttons of message boxes and
// questions, the file dialogs, the calendar's day and month names. Makes
// Simplified Chinese the default locale (numbers keep their plain form,
// without group separators) and installs Qt's zh_CN translation (Debian
// package qt6-translations-l10n) into the running application. Returns the
// installed translation, owned by the application; nullptr when it is not
// installed, and Qt's texts then stay English.
QTranslator *useChineseTexts();
