#pragma once
#include <QObject>

class TFormmain;

// The voice tab: voice, rate, door bell, call suffix and the test sentence.
// Both programs; the desk replaces the test sentence by overriding
// BitBtn65Click in its own subclass, created before the shared handlers.
class VoiceTab : public QObject {
    Q_OBJECT
public:
    explicit VoiceTab(TFormmain &window);

    // Voice box edited or picked: a non-empty text is saved at once with the rate.
    void ComboBox9Change();
    // "保存选择的语音库"
    void BitBtn56Click();
    // "保存语音播报速度"
    void BitBtn57Click();
    // Door-bell box picked.
    void cbqzChange();
    // Suffix "保存".
    void BitBtn59Click();
    // "测试语音播报"
    virtual void BitBtn65Click();

protected:
    TFormmain &m_window;

private:
    void saveVoiceAndRate();
};
