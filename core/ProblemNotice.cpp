/*
 * Keeps the open problems as key and text pairs in the order they were first reported. They are
 * mirrored in a red, word-wrapped status bar label and, when there is an icon, in its hint after
 * the kept hint. report and clear both redraw through showAll, which also shows a balloon for new
 * text.
 */
#include "core/ProblemNotice.h"

#include <QLabel>
#include <QStatusBar>
#include <QSystemTrayIcon>

ProblemNotice::ProblemNotice(QStatusBar *bar, QSystemTrayIcon *icon, const QString &caption, QObject *parent)
    : QObject(parent), m_line(new QLabel(bar)), m_icon(icon), m_caption(caption),
      m_hint(icon ? icon->toolTip() : QString())
{
    setObjectName(QStringLiteral("problemNotice"));
    m_line->setObjectName(QStringLiteral("lblProblem"));
    m_line->setStyleSheet(QStringLiteral("color: red;"));
    m_line->setWordWrap(true);
    bar->addWidget(m_line, 1);
}

void ProblemNotice::report(const QString &key, const QString &text)
{
    // The same text again for a key changes nothing, so no second balloon is shown. A different
    // text replaces the old one while the key keeps its place.
    for (auto &[reported, shown] : m_problems) {
        if (reported != key)
            continue;
        if (shown == text)
            return;
        shown = text;
        showAll(text);
        return;
    }
    m_problems.append({key, text});
    showAll(text);
}

void ProblemNotice::clear(const QString &key)
{
    const qsizetype removed =
        m_problems.removeIf([&key](const std::pair<QString, QString> &problem) { return problem.first == key; });
    // Nothing is redrawn when the key had no problem.
    if (removed > 0)
        showAll(QString());
}

QString ProblemNotice::text() const
{
    QStringList lines;
    for (const auto &problem : m_problems)
        lines << problem.second;
    return lines.join(QLatin1Char('\n'));
}

void ProblemNotice::showAll(const QString &news)
{
    const QString all = text();
    m_line->setText(all);
    if (!m_icon)
        return;
    // With hint H and problems a and b, the tooltip becomes H, a and b on three lines; with no
    // problems it returns to H.
    m_icon->setToolTip(all.isEmpty() ? m_hint : m_hint + QLatin1Char('\n') + all);
    // A new or changed problem once as a balloon; the hint keeps it.
    if (!news.isEmpty() && m_icon->isVisible() && QSystemTrayIcon::supportsMessages())
        m_icon->showMessage(m_caption, news, QSystemTrayIcon::Warning);
}
