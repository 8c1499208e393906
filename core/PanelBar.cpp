/*
 * Shows a row of QLabel panels in a horizontal layout whose trailing stretch keeps them packed to
 * the left. setPanels replaces all labels at once. The text accessors address labels by their
 * position in m_labels and ignore indexes out of range.
 */
#include "core/PanelBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStringList>

PanelBar::PanelBar(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addStretch(1);
}

void PanelBar::setPanels(const QVector<Panel> &panels)
{
    // Deleting the old labels also takes them out of the layout.
    qDeleteAll(m_labels);
    m_labels.clear();
    auto *row = static_cast<QHBoxLayout *>(layout());
    for (const Panel &panel : panels) {
        auto *label = new QLabel(panel.text, this);
        label->setFixedWidth(panel.width);
        label->setFrameStyle(QFrame::Panel | (panel.raised ? QFrame::Raised : QFrame::Sunken));
        label->setAlignment(Qt::AlignVCenter | (panel.centred ? Qt::AlignHCenter : Qt::AlignLeft));
        label->setObjectName(objectName() + QStringLiteral("_panel%1").arg(m_labels.size()));
        // Inserting at the count placed so far keeps the given order and keeps every panel before
        // the stretch.
        row->insertWidget(int(m_labels.size()), label);
        m_labels << label;
    }
}

QString PanelBar::panelText(int index) const
{
    return index >= 0 && index < m_labels.size() ? m_labels.at(index)->text() : QString();
}

void PanelBar::setPanelText(int index, const QString &text)
{
    if (index >= 0 && index < m_labels.size())
        m_labels.at(index)->setText(text);
}

void PanelBar::setCaptionValuePanels(const QStringList &captions, int width)
{
    QVector<Panel> panels;
    for (const QString &caption : captions) {
        // Each caption gives two panels: captions sit at even indexes, each followed by its value.
        // Captions A and B give A at 0, its value at 1, B at 2 and its value at 3.
        panels << Panel{width, caption, true, true};
        panels << Panel{width, QString(), false, false};
    }
    setPanels(panels);
}
