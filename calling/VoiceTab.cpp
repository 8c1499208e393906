/*
 * Connects the voice tab's controls to handlers that copy a box into GlobalSettings and save it at
 * once, each run through runGuarded. The voice and rate are saved together by saveVoiceAndRate,
 * and the rate alone by BitBtn57Click. The door bell choice and the call suffix each have their
 * own handler. BitBtn65Click speaks a fixed sentence by the same path a call uses.
 */
#include "calling/VoiceTab.h"

#include "core/HandlerWiring.h"
#include "calling/Speaking.h"
#include "core/Global.h"
#include "core/MainWindow.h"
#include "platform/Prompts.h"

VoiceTab::VoiceTab(TFormmain &window) : QObject(&window), m_window(window)
{
    // editTextChanged covers typing and picking; loaders that set the text block it.
    connect(window.ComboBox9, &QComboBox::editTextChanged, this, [this] { runGuarded([this] { ComboBox9Change(); }); });
    // activated: the user's pick only, also of the item already shown.
    connect(window.cbqz, &QComboBox::activated, this, [this] { runGuarded([this] { cbqzChange(); }); });
    connectClicked(window.BitBtn56, this, &VoiceTab::BitBtn56Click);
    connectClicked(window.BitBtn57, this, &VoiceTab::BitBtn57Click);
    connectClicked(window.BitBtn59, this, &VoiceTab::BitBtn59Click);
    connectClicked(window.BitBtn65, this, &VoiceTab::BitBtn65Click);
}

void VoiceTab::saveVoiceAndRate()
{
    GlobalSettings->VoiceName = m_window.ComboBox9->currentText();
    // Stored as text; chosenVoiceRate turns it back into a number with NumberText::toInteger.
    GlobalSettings->VoiceRate = QString::number(m_window.spnedt_Width->value());
    GlobalSettings->SaveSettings();
}

void VoiceTab::ComboBox9Change()
{
    // A cleared box returns early, so the saved voice name is never overwritten with an empty one.
    if (m_window.ComboBox9->currentText().isEmpty())
        return;
    saveVoiceAndRate();
}

void VoiceTab::BitBtn56Click()
{
    if (m_window.ComboBox9->currentText().isEmpty()) {
        showMessage(QStringLiteral("请先选择语音库"));
        return;
    }
    saveVoiceAndRate();
    showMessage(QStringLiteral("设置成功"));
}

void VoiceTab::BitBtn57Click()
{
    GlobalSettings->VoiceRate = QString::number(m_window.spnedt_Width->value());
    GlobalSettings->SaveSettings();
    showMessage(QStringLiteral("设置成功"));
}

void VoiceTab::cbqzChange()
{
    const QString text = m_window.cbqz->currentText();
    // An empty pick is stored as "是", and ringDoorbellIfChosen rings only for exactly "是", so the
    // bell stays on.
    GlobalSettings->DoorbellBeforeCall = text.isEmpty() ? QStringLiteral("是") : text;
    GlobalSettings->SaveSettings();
}

void VoiceTab::BitBtn59Click()
{
    if (m_window.Edit41->text().isEmpty()) {
        showMessage(QStringLiteral("后缀内容不能为空！"));
        return;
    }
    GlobalSettings->CallSuffix = m_window.Edit41->text();
    GlobalSettings->SaveSettings();
    showMessage(QStringLiteral("保存成功！"));
}

void VoiceTab::BitBtn65Click()
{
    if (m_window.ComboBox9->currentText().isEmpty()) {
        showMessage(QStringLiteral("请先选择好语音库！"));
        return;
    }
    // Speaks with the saved VoiceName and VoiceRate, not with the spin box, so a rate changed but
    // not yet saved is not heard here.
    speakWithChosenVoice(m_window, QStringLiteral("请林若川到药房1号窗口拿药"));
}
