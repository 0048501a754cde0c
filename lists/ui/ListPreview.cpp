#include "lists/ui/ListPreview.h"

#include "lists/ListImport.h"
#include "frame/Alerts.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

ListPreview::ListPreview(const ReadList &list, const QString &title, int recordingsToMake, Alerts &alerts,
                         QWidget *parent)
    : QDialog(parent),
      alerts_(alerts)
{
    setWindowTitle(QStringLiteral("単語リストの読み込み"));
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

    QStringList facts;
    facts << QStringLiteral("「%1」から %2 語が見つかりました（意味: %3 列、英語: %4 列）。")
                 .arg(list.fileName)
                 .arg(list.words.size())
                 .arg(list.meaningColumn, list.spellingColumn);
    if (list.skippedRows > 0)
        facts << QStringLiteral("単語ではない先頭の %1 行（題や見出し）は読み飛ばしました。").arg(list.skippedRows);
    facts << (recordingsToMake > 0 ? QStringLiteral("新しく音声を作る単語: %1 語").arg(recordingsToMake)
                                   : QStringLiteral("音声はすべてそろっています。"));
    summary = new QLabel(facts.join(u'\n'), this);
    summary->setWordWrap(true);
    layout->addWidget(summary);

    const int shown = std::min<int>(kRowsShown, static_cast<int>(list.words.size()));
    firstRows = new QTableWidget(shown, 3, this);
    firstRows->setAccessibleName(QStringLiteral("最初の単語"));
    firstRows->setHorizontalHeaderLabels({QStringLiteral("行"), QStringLiteral("意味"), QStringLiteral("英語")});
    firstRows->verticalHeader()->hide();
    firstRows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int i = 0; i < shown; ++i) {
        const auto index = static_cast<std::size_t>(i);
        firstRows->setItem(i, 0, new QTableWidgetItem(QString::number(list.rows[index])));
        firstRows->setItem(i, 1, new QTableWidgetItem(list.words[index].Meaning));
        firstRows->setItem(i, 2, new QTableWidgetItem(list.words[index].Spelling));
    }
    firstRows->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    firstRows->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    layout->addWidget(firstRows, 1);

    QStringList lines;
    for (const ListRemark &clash : list.clashes)
        lines << QStringLiteral("%1 行目: %2").arg(clash.row).arg(clash.japanese);
    for (const ListRemark &note : list.notes)
        lines << (note.row > 0 ? QStringLiteral("%1 行目: %2").arg(note.row).arg(note.japanese) : note.japanese);
    remarks =
        new QLabel(lines.isEmpty() ? QStringLiteral("問題はありません。")
                                   : QStringLiteral("確かめて下さい:\n") + lines.mid(0, 12).join(u'\n')
                                         + (lines.size() > 12 ? QStringLiteral("\nほかに %1 件").arg(lines.size() - 12)
                                                              : QString()),
                   this);
    remarks->setWordWrap(true);
    remarks->setAccessibleName(QStringLiteral("確かめること"));
    layout->addWidget(remarks);

    auto *buttons = new QDialogButtonBox(this);
    takeIn = buttons->addButton(QStringLiteral("取り込む"), QDialogButtonBox::AcceptRole);
    cancelButton = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    takeIn->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(520, 460);
}

QString ListPreview::title() const
{
    return titleBox->text().simplified();
}

void ListPreview::accept()
{
    // The import's own rules, told before the preview closes so the title
    // can be mended on the spot.
    if (const auto problem = titleProblem(title())) {
        QPointer<QLineEdit> box = titleBox;
        alerts_.tell(problem->japanese, [box] {
            if (box)
                box->setFocus();
        });
        return;
    }
    QDialog::accept();
}
