#pragma once
#include <QObject>

class TFormmain;

// The settings page's group "设置打印图片(二码)": choosing the picture a slip
// prints, which becomes the JPEG work file that PrintPicture names, and
// clearing that choice.
class PrintPictureSetting : public QObject {
    Q_OBJECT
public:
    explicit PrintPictureSetting(TFormmain &window);

    void BitBtn42Click(); // "选择"
    void BitBtn43Click(); // "清除图片"

private:
    TFormmain &m_window;
};
