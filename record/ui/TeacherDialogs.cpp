/*
 * Builds the two dialogs the teacher's window opens. RosterDialog has two forms. One shows a
 * refused roster's text read-only. The other lays the preview out as a table of matched, new and
 * missing learners, and keeps the preview so the caller can read it back after 読み込む.
 * GraduatesDialog lists each class or hidden group of the learners given as a checkable row,
 * storing the group's label, kind and class name in the item. It rebuilds the chosen learners from
 * those whenever asked, and 次へ stays disabled until the checked rows hold at least one learner.
 */
#include "record/ui/TeacherDialogs.h"

#include "record/ClassRecord.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// These labels show roster text and file names, so they use plain text: a name that looks like
// markup is shown as typed.
QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QTableWidgetItem *cellItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    // Enabled and selectable but never editable.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

QString numberText(int number)
{
    // Only positive numbers are shown: numberText(12) gives "12", while numberText(0) gives an
    // empty cell.
    return number > 0 ? QString::number(number) : QString();
}

}  // namespace

// The refusal form. table and readButton stay null, and refused() tells this form apart by
// problems being set.
RosterDialog::RosterDialog(const QString &refusal, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("名簿を読み込めません"));
    resize(640, 420);
    auto *layout = new QVBoxLayout(this);
    summary = plainLabel(QStringLiteral("この名簿は読み込めません。何も変えていません。\n"
                                        "次のところを直してから、もう一度読み込んでください。"),
                         this);
    layout->addWidget(summary);
    // The refusal is shown as given, in a read-only field so it can be selected and scrolled.
    problems = new QPlainTextEdit(refusal, this);
    problems->setReadOnly(true);
    problems->setAccessibleName(QStringLiteral("名簿の問題"));
    // A stretch factor of 1 gives the refusal all the height the label and the buttons leave.
    layout->addWidget(problems, 1);
    auto *buttons = new QDialogButtonBox(this);
    cancelButton = buttons->addButton(QStringLiteral("閉じる"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// The preview form. problems stays null, so refused() is false.
RosterDialog::RosterDialog(RosterPreview preview, const QString &fileName, QWidget *parent)
    : QDialog(parent),
      preview_(std::move(preview))
{
    setWindowTitle(QStringLiteral("名簿の読み込み"));
    resize(820, 560);
    auto *layout = new QVBoxLayout(this);
    // The three counts are the sizes of the same lists the table lists below.
    summary = plainLabel(QStringLiteral("「%1」を読み込むと、次のようになります。\n"
                                        "一致：%2人　新しい学習者：%3人　名簿にない学習者：%4人"
                                        "（記録は残し、学習者を選ぶ画面には出しません）")
                             .arg(fileName)
                             .arg(preview_.matched.size())
                             .arg(preview_.added.size())
                             .arg(preview_.missing.size()),
                         this);
    layout->addWidget(summary);
    // Six columns, in the order of the header labels and of the cells addRow fills.
    table = new QTableWidget(0, 6, this);
    table->setAccessibleName(QStringLiteral("名簿の読み込みの内容"));
    table->setHorizontalHeaderLabels({QStringLiteral("区分"), QStringLiteral("組"), QStringLiteral("番号"),
                                      QStringLiteral("氏名"), QStringLiteral("ふりがな"),
                                      QStringLiteral("変わること")});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    // The vertical header is hidden, but its default section size still sets each row to a little
    // over one line of the font.
    table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    // Appends one row and fills every column with a read-only item. The number goes through
    // numberText, so a learner with no number shows an empty cell.
    const auto addRow = [this](const QString &kind, const QString &className, int number, const QString &name,
                               const QString &kana, const QString &note) {
        const int row = table->rowCount();
        table->insertRow(row);
        const QStringList cells{kind, className, numberText(number), name, kana, note};
        for (int column = 0; column < cells.size(); ++column)
            table->setItem(row, column, cellItem(cells[column]));
    };
    // Rows go matched, then new, then missing. A matched row shows the learner as read from the
    // roster, with matchChanges(match) in the last column.
    for (const RosterPreview::Match &match : preview_.matched)
        addRow(QStringLiteral("一致"), match.read.className, match.read.number, match.read.name, match.read.kana,
               matchChanges(match));
    for (const RosterLearner &learner : preview_.added)
        addRow(QStringLiteral("新しい"), learner.className, learner.number, learner.name, learner.kana,
               QStringLiteral("新しく加わる"));
    // Missing learners are Learner entries rather than roster rows, and their note says the record
    // stays.
    for (const Learner &learner : preview_.missing)
        addRow(QStringLiteral("名簿にない"), learner.className, learner.number, learner.name, learner.kana,
               QStringLiteral("記録は残し、選ぶ画面には出さない"));
    QHeaderView *header = table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Every column fits its contents except the last, which takes whatever width is left.
    header->setSectionResizeMode(5, QHeaderView::Stretch);
    layout->addWidget(table, 1);
    auto *buttons = new QDialogButtonBox(this);
    readButton = buttons->addButton(QStringLiteral("読み込む"), QDialogButtonBox::AcceptRole);
    cancelButton = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    // Cancel is the default button, so pressing Enter alone never reads the roster in.
    cancelButton->setDefault(true);
    layout->addWidget(buttons);
    connect(readButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// learners_ is a copy, so the list and chosenLearners() work from the learners as they were when
// the dialog was built.
GraduatesDialog::GraduatesDialog(const std::vector<Learner> &learners, QWidget *parent)
    : QDialog(parent),
      learners_(learners)
{
    setWindowTitle(QStringLiteral("卒業生を削除"));
    resize(420, 380);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(plainLabel(QStringLiteral("削除する組を選んでください。選んだ組の学習者は、"
                                                "その記録と一緒に削除されます（次に、組の記録を CSV に"
                                                "書き出すかどうかと、削除してよいかを確かめます）。"),
                                 this));
    classList = new QListWidget(this);
    classList->setAccessibleName(QStringLiteral("削除する組"));
    for (const ClassGroup &group : classGroups(learners_)) {
        // Only class groups and hidden groups are offered; groups of any other kind that
        // classGroups returns are left out.
        if (group.kind != ClassGroup::Kind::Class && group.kind != ClassGroup::Kind::Hidden)
            continue;
        const auto count = learnersIn(group, learners_).size();
        auto *item = new QListWidgetItem(QStringLiteral("%1（%2人）").arg(group.label()).arg(count), classList);
        // The label serves check() and chosenClasses(). The kind and class name let
        // chosenLearners() rebuild the group, since the item holds no ClassGroup of its own.
        item->setData(Qt::UserRole, group.label());
        item->setData(Qt::UserRole + 1, int(group.kind));
        item->setData(Qt::UserRole + 2, group.className);
        // Checkable, and starting unchecked.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    layout->addWidget(classList, 1);
    auto *buttons = new QDialogButtonBox(this);
    nextButton = buttons->addButton(QStringLiteral("次へ"), QDialogButtonBox::AcceptRole);
    cancelButton = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    nextButton->setEnabled(false);
    layout->addWidget(buttons);
    connect(nextButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Every check change counts the chosen learners again. 次へ is on only when they are not empty,
    // so checked rows with no learners leave it off.
    connect(classList, &QListWidget::itemChanged, this, [this] { nextButton->setEnabled(!chosenLearners().empty()); });
}

// Checks the first row whose stored label equals the label given. Setting the state fires
// itemChanged, so 次へ follows just as if the row had been clicked.
bool GraduatesDialog::check(const QString &label)
{
    for (int row = 0; row < classList->count(); ++row) {
        QListWidgetItem *item = classList->item(row);
        if (item->data(Qt::UserRole).toString() == label) {
            item->setCheckState(Qt::Checked);
            return true;
        }
    }
    return false;
}

// Walks the rows in list order and appends learnersIn for each checked group, rebuilt from the
// item's stored kind and class name.
std::vector<Learner> GraduatesDialog::chosenLearners() const
{
    std::vector<Learner> chosen;
    for (int row = 0; row < classList->count(); ++row) {
        const QListWidgetItem *item = classList->item(row);
        if (item->checkState() != Qt::Checked)
            continue;
        // The int stored at UserRole + 1 is cast back to the kind it was made from.
        const ClassGroup group{ClassGroup::Kind(item->data(Qt::UserRole + 1).toInt()),
                               item->data(Qt::UserRole + 2).toString()};
        for (const Learner &learner : learnersIn(group, learners_))
            chosen.push_back(learner);
    }
    return chosen;
}

// The stored labels of the checked rows, in list order.
QStringList GraduatesDialog::chosenClasses() const
{
    QStringList chosen;
    for (int row = 0; row < classList->count(); ++row) {
        if (classList->item(row)->checkState() == Qt::Checked)
            chosen << classList->item(row)->data(Qt::UserRole).toString();
    }
    return chosen;
}
