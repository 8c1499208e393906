/*
 * Sets up the slip window for list tests and reads the text cells back out of an exported .xls
 * file. The constructor routes folder opening into openedFolders, sets the rights text and shows
 * the list groups; the destructor restores the opener.
 */
#include "support/ListsFixture.h"

#include "platform/FolderOpener.h"
#include "platform/Gbk.h"

#include <QAbstractButton>
#include <QFile>
#include <QtEndian>

ListsFixture::ListsFixture(const QString &rights)
{
    TFormmain &w = window();
    setFolderOpener([this](const QString &folder) { openedFolders << folder; });
    w.Memo2->setPlainText(rights);
    // The voice page, where the table numbers are, is the announcer's page.
    w.pg1->setTabVisible(w.pg1->indexOf(w.TabSheet8), true);
    for (QWidget *group : {w.GroupBox7, w.GroupBox8, w.GroupBox13, w.GroupBox18, w.GroupBox24})
        group->show();
}

ListsFixture::~ListsFixture() { setFolderOpener({}); }

void ListsFixture::visit(QWidget *page)
{
    TFormmain &w = window();
    // Passing through TabSheet1 makes the move to page a real change even when page is already
    // current.
    w.pg1->setCurrentWidget(w.TabSheet1);
    w.pg1->setCurrentWidget(page);
}

QMap<QPair<int, int>, QString> ListsFixture::exportedLabels(QAbstractButton *button)
{
    // Static, so each export in the process gets a new name: lists1.xls, lists2.xls, and so on.
    static int exports = 0;
    const QString path = data.folder() + QStringLiteral("lists%1.xls").arg(++exports);
    prompts.answerText(path);
    button->click();
    QFile file(path);
    QMap<QPair<int, int>, QString> labels;
    if (!file.open(QIODevice::ReadOnly))
        return labels;
    const QByteArray bytes = file.readAll();
    const auto word = [&bytes](qsizetype at) { return qFromLittleEndian<quint16>(bytes.constData() + at); };
    // Records: code, length, data; a LABEL holds row, column, three
    // attribute bytes, a length byte and the GBK text.
    for (qsizetype at = 0; at + 4 <= bytes.size(); at += 4 + word(at + 2)) {
        if (word(at) != 0x0004)
            continue;
        // The length byte is at data offset 7 and the text starts at offset 8.
        const int length = quint8(bytes.at(at + 4 + 7));
        labels.insert({word(at + 4), word(at + 6)}, Gbk::decode(bytes.mid(at + 4 + 8, length)));
    }
    return labels;
}
