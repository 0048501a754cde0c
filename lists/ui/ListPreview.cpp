/*
 * Builds a window-modal dialog that previews a read list before import. It shows an editable title
 * with the room left in it, a summary, a read-only table of rows, meanings and spellings, at most
 * twelve remarks and a hidden replacement note. titleEdited() runs on every title change and once
 * at construction. It refreshes the room line and, when the title fits and a storedWords_ callback
 * is set, asks for a stored list under that title; if one exists, it shows what would be replaced
 * and relabels the accept button. accept() checks titleProblem() first and keeps the dialog open
 * on a problem.
 */
#include "lists/ui/ListPreview.h"

#include "lists/ListImport.h"
#include "frame/Alerts.h"
#include "frame/Captions.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// list_ keeps a copy for titleEdited() to compare against; an empty storedWords leaves the
// replacement note hidden.
ListPreview::ListPreview(const ReadList &list, const QString &title, int recordingsToMake, Alerts &alerts,
                         QWidget *parent, StoredWords storedWords)
    : QDialog(parent),
      alerts_(alerts),
      list_(list),
      storedWords_(std::move(storedWords))
{
    setWindowCaption(this, QStringLiteral("単語リストの読み込み"));
    setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(this);

    auto *titleRow = new QHBoxLayout;
    auto *titleLabel = new QLabel(QStringLiteral("題名(&T):"), this);
    titleBox = new QLineEdit(title, this);
    titleBox->setAccessibleName(QStringLiteral("題名"));
    titleLabel->setBuddy(titleBox);
    titleRow->addWidget(titleLabel);
    titleRow->addWidget(titleBox, 1);
    layout->addLayout(titleRow);
    titleRoomLine = new QLabel(this);
    titleRoomLine->setAccessibleName(QStringLiteral("題名の長さ"));
    layout->addWidget(titleRoomLine);

    QStringList facts;
    facts << QStringLiteral("「%1」から %2 語が見つかりました（意味: %3 列、英語: %4 列）。")
                 .arg(list.fileName)
                 .arg(list.words.size())
                 .arg(list.meaningColumn, list.spellingColumn);
    if (list.skippedRows > 0)
        facts << QStringLiteral("単語ではない先頭の %1 行（題や見出し）は読み飛ばしました。").arg(list.skippedRows);
    // Zero or a negative count shows the all-present message instead of a count.
    facts << (recordingsToMake > 0 ? QStringLiteral("新しく音声を作る単語: %1 語").arg(recordingsToMake)
                                   : QStringLiteral("音声はすべてそろっています。"));
    summary = new QLabel(facts.join(u'\n'), this);
    summary->setWordWrap(true);
    layout->addWidget(summary);

    // The row count comes from words, and rows is indexed alongside it, so rows needs at least as
    // many entries.
    const int shown = static_cast<int>(list.words.size());
    wordTable = new QTableWidget(shown, 3, this);
    wordTable->setAccessibleName(QStringLiteral("単語"));
    wordTable->setHorizontalHeaderLabels({QStringLiteral("行"), QStringLiteral("意味"), QStringLiteral("英語")});
    wordTable->verticalHeader()->hide();
    wordTable->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    wordTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int i = 0; i < shown; ++i) {
        const auto index = static_cast<std::size_t>(i);
        wordTable->setItem(i, 0, new QTableWidgetItem(QString::number(list.rows[index])));
        wordTable->setItem(i, 1, new QTableWidgetItem(list.words[index].Meaning));
        wordTable->setItem(i, 2, new QTableWidgetItem(list.words[index].Spelling));
    }
    wordTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The row column shrinks to its numbers, and the meaning and spelling columns share the rest.
    wordTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    layout->addWidget(wordTable, 1);

    QStringList lines;
    for (const ListRemark &clash : list.clashes)
        lines << QStringLiteral("%1 行目: %2").arg(clash.row).arg(clash.japanese);
    for (const ListRemark &note : list.notes)
        lines << (note.row > 0 ? QStringLiteral("%1 行目: %2").arg(note.row).arg(note.japanese) : note.japanese);
    // At most 12 lines are shown: with 15, twelve appear, followed by "ほかに 3 件".
    remarks =
        new QLabel(lines.isEmpty() ? QStringLiteral("問題はありません。")
                                   : QStringLiteral("確かめて下さい:\n") + lines.mid(0, 12).join(u'\n')
                                         + (lines.size() > 12 ? QStringLiteral("\nほかに %1 件").arg(lines.size() - 12)
                                                              : QString()),
                   this);
    remarks->setWordWrap(true);
    remarks->setAccessibleName(QStringLiteral("確かめること"));
    layout->addWidget(remarks);

    replaceNote = new QLabel(this);
    replaceNote->setWordWrap(true);
    replaceNote->setAccessibleName(QStringLiteral("置き換わるリスト"));
    replaceNote->setStyleSheet(QStringLiteral("QLabel { color: #a00000; }"));
    replaceNote->hide();
    layout->addWidget(replaceNote);

    auto *buttons = new QDialogButtonBox(this);
    takeIn = buttons->addButton(QStringLiteral("取り込む"), QDialogButtonBox::AcceptRole);
    cancelButton = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    takeIn->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(titleBox, &QLineEdit::textChanged, this, [this] { titleEdited(); });
    // Called once so the room line, note and button label are right before the first edit.
    titleEdited();
    resize(560, 560);
}

void ListPreview::titleEdited()
{
    const TitleRoom room = titleRoom(titleBox->text());
    titleRoomLine->setText(room.japanese);
    titleRoomLine->setStyleSheet(room.fits ? QString() : QStringLiteral("QLabel { color: #a00000; }"));
    // A stored list of the title typed is replaced: said here, with what
    // changes, and on the button that does it.
    const std::optional<std::vector<WordEntry>> stored =
        storedWords_ && room.fits ? storedWords_(title()) : std::nullopt;
    replaces_ = stored.has_value();
    if (stored)
        replaceNote->setText(
            replacementText(title(), static_cast<int>(stored->size()), compareLists(*stored, list_.words)));
    replaceNote->setVisible(replaces_);
    takeIn->setText(replaces_ ? QStringLiteral("置き換えて取り込む") : QStringLiteral("取り込む"));
}

QString ListPreview::title() const
{
    // simplified() trims and collapses whitespace, so "  My   list " becomes "My list"; this form
    // is the one checked, compared and returned.
    return titleBox->text().simplified();
}

void ListPreview::accept()
{
    // The import's own rules, told before the preview closes so the title
    // can be mended on the spot.
    if (const auto problem = titleProblem(title())) {
        // Guarded by QPointer because the alert's callback may run after the dialog and its box
        // are gone.
        QPointer<QLineEdit> box = titleBox;
        alerts_.tell(problem->japanese, [box] {
            if (box)
                box->setFocus();
        });
        return;
    }
    // Reached only when titleProblem() finds nothing.
    QDialog::accept();
}
