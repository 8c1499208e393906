/*
 * Sends every prompt through a replaceable Prompts object, whose default shows Qt dialogs over the
 * active window, and turns pipe-separated file filters into Qt's form. The prompts in force and
 * the message-box title are file-level state set by setPrompts and setApplicationTitle;
 * showMessage and showError read both on each call.
 */
#include "platform/Prompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QRegularExpression>

QString qtFileFilter(const QString &filter)
{
    if (!filter.contains(QLatin1Char('|')))
        return filter;
    // Qt reads the patterns from the parentheses that end a description.
    static const QRegularExpression trailingPatterns(QStringLiteral("\\([^()]*\\)\\s*$"));
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // The parts are read in pairs, so a last description without patterns is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts.at(i);
        const QString patterns = parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
        // "Text|*.txt;*.csv" becomes "Text (*.txt *.csv)"; from "Text (*.txt)" the old parentheses
        // are cut first, which leaves the same result.
        const QRegularExpressionMatch match = trailingPatterns.match(description);
        if (match.hasMatch())
            description.truncate(match.capturedStart());
        else
            description += QLatin1Char(' ');
        filters << description + QLatin1Char('(') + patterns + QLatin1Char(')');
    }
    // Qt separates the filters with ";;".
    return filters.join(QStringLiteral(";;"));
}

namespace {

// With no active window the parent is null and the dialog stands on its own.
QWidget *dialogParent() { return QApplication::activeWindow(); }

void labelButton(QAbstractButton *button, const QString &text, Qt::Key key)
{
    button->setText(text);
    button->setShortcut(QKeySequence(Qt::ALT | key));
}

class QtPrompts final : public Prompts {
public:
    void message(const QString &caption, const QString &text, Icon icon) override
    {
        QMessageBox::Icon qtIcon = QMessageBox::NoIcon;
        switch (icon) {
        case Icon::None: break;
        case Icon::Information: qtIcon = QMessageBox::Information; break;
        case Icon::Warning: qtIcon = QMessageBox::Warning; break;
        case Icon::Critical: qtIcon = QMessageBox::Critical; break;
        }
        QMessageBox box(qtIcon, caption, text, QMessageBox::Ok, dialogParent());
        box.exec();
    }

    bool question(const QString &caption, const QString &text) override
    {
        QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                        dialogParent());
        // No is the default, so Enter alone declines.
        box.setDefaultButton(QMessageBox::No);
        // "是" and "否" alone; the keys Y and N still answer.
        labelButton(box.button(QMessageBox::Yes), QStringLiteral("是"), Qt::Key_Y);
        labelButton(box.button(QMessageBox::No), QStringLiteral("否"), Qt::Key_N);
        // Any answer but Yes, closing the box included, counts as No.
        return box.exec() == QMessageBox::Yes;
    }

    std::optional<QString> inputText(const QString &caption, const QString &label,
                                     const QString &initial) override
    {
        bool ok = false;
        const QString text = QInputDialog::getText(dialogParent(), caption, label, QLineEdit::Normal,
                                                   initial, &ok);
        // Cancel gives no value, which keeps it apart from accepted empty text.
        if (!ok)
            return std::nullopt;
        return text;
    }

    QString openFileName(const QString &caption, const QString &folder, const QString &filter) override
    {
        return QFileDialog::getOpenFileName(dialogParent(), caption, folder, qtFileFilter(filter));
    }

    QString saveFileName(const QString &caption, const QString &folder, const QString &filter) override
    {
        return QFileDialog::getSaveFileName(dialogParent(), caption, folder, qtFileFilter(filter), nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    }

    QString existingFolder(const QString &caption, const QString &folder) override
    {
        return QFileDialog::getExistingDirectory(dialogParent(), caption, folder);
    }
};

QtPrompts qtPrompts;
// current is never null: setPrompts turns null back into these Qt prompts, which live as long as
// the program.
Prompts *current = &qtPrompts;
QString title;

} // namespace

Prompts &prompts() { return *current; }

void setPrompts(Prompts *replacement) { current = replacement ? replacement : &qtPrompts; }

void setApplicationTitle(const QString &newTitle) { title = newTitle; }

// An empty title falls back to the application's name.
QString applicationTitle() { return title.isEmpty() ? QCoreApplication::applicationName() : title; }

void showMessage(const QString &text) { prompts().message(applicationTitle(), text, Prompts::Icon::None); }

void showError(const QString &text) { prompts().message(applicationTitle(), text, Prompts::Icon::Critical); }
