#pragma once
#include <QString>
#include <QVector>
#include <QWidget>

class QLabel;

// A bar of fixed-width text panels along the foot of a list: captions in
// raised panels, figures in sunken ones. Code reads and writes a panel's
// text by its index.
class PanelBar : public QWidget {
    Q_OBJECT
public:
    struct Panel {
        int width = 100;
        QString text;
        bool raised = false;
        bool centred = false;
    };

    explicit PanelBar(QWidget *parent = nullptr);

    void setPanels(const QVector<Panel> &panels);
    int panelCount() const { return int(m_labels.size()); }
    // The empty text for an index outside the panels.
    QString panelText(int index) const;
    void setPanelText(int index, const QString &text);

    // The usual totals bar: caption, value, caption, value, ... each panel
    // `width` wide, captions raised and centred.
    void setCaptionValuePanels(const QStringList &captions, int width);

private:
    QVector<QLabel *> m_labels;
};
