#include "record/ui/LearnerChooser.h"

#include "frame/Captions.h"
#include "frame/Geometry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

constexpr int kNumberRole = Qt::UserRole;    // 出席番号, 0 for none
constexpr int kNameRole = Qt::UserRole + 1;  // the name or the class, as drawn
constexpr int kRowPadding = 18;              // pixels above and below a row's text
constexpr int kPauseMs = 1000;               // a pause this long begins a number afresh

// A row drawn as the style draws a selected or plain row, with the number
// right-aligned in a column of its own and the name beside it, cut short
// with "…" where the row is too narrow. Never read as markup.
class RowDelegate final : public QStyledItemDelegate {
public:
    RowDelegate(bool numbered, QObject *parent) : QStyledItemDelegate(parent), numbered_(numbered) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        plain.text.clear();
        const QWidget *view = option.widget;
        QStyle *style = view ? view->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, view);

        painter->save();
        painter->setFont(option.font);
        const bool selected = option.state & QStyle::State_Selected;
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        const QFontMetrics metrics(option.font);
        // Number and name on one baseline, the font's own: a name with a
        // character from the fallback face would otherwise sit lower.
        const int baseline = option.rect.top() + (option.rect.height() - metrics.height()) / 2 + metrics.ascent();
        int left = option.rect.left() + metrics.averageCharWidth();
        const int right = option.rect.right() - metrics.averageCharWidth();
        if (numbered_) {
            const int column = metrics.horizontalAdvance(QStringLiteral("000番"));
            const int number = index.data(kNumberRole).toInt();
            if (number > 0) {
                const QString text = QStringLiteral("%1番").arg(number);
                painter->drawText(QPoint(left + column - metrics.horizontalAdvance(text), baseline), text);
            }
            left += column + metrics.averageCharWidth() * 2;
        }
        const QString name = metrics.elidedText(index.data(kNameRole).toString(), Qt::ElideRight, right - left);
        painter->drawText(QPoint(left, baseline), name);
        // A thin line between rows, so each reads as a button of its own.
        painter->setPen(option.palette.color(QPalette::Mid));
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // As wide as nothing: the row takes the list's width, and a long
        // name never makes the list scroll sideways.
        return QSize(1, QFontMetrics(option.font).height() + 2 * kRowPadding);
    }

private:
    bool numbered_;
};

// The list of names: the digits of a 出席番号 typed go to that learner.
class NameList final : public QListWidget {
public:
    explicit NameList(QWidget *parent) : QListWidget(parent) {}

    void setLearners(const std::vector<Learner> *learners)
    {
        learners_ = learners;
        search_ = {};
    }

    void keyboardSearch(const QString &text) override
    {
        if (!learners_)
            return;
        for (const QChar key : text) {
            const bool pause = !sinceLastKey_.isValid() || sinceLastKey_.elapsed() > kPauseMs;
            search_ = searchNumber(*learners_, search_.typed, key, pause);
            sinceLastKey_.restart();
        }
        if (search_.index >= 0)
            setCurrentRow(search_.index);
    }

private:
    const std::vector<Learner> *learners_ = nullptr;
    NumberSearch search_;
    QElapsedTimer sinceLastKey_;
};

void prepareList(QListWidget *list, bool numbered, double points)
{
    list->setFont(layoutFont(Face::Default, points));
    list->setItemDelegate(new RowDelegate(numbered, list));
    list->setUniformItemSizes(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setTextElideMode(Qt::ElideRight);
}

QPushButton *makeButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setFont(layoutFont(Face::Default, 12));
    button->setMinimumHeight(40);
    button->setMinimumWidth(120);
    // Enter in the lists opens or chooses; no button is pressed by it.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

LearnerChooser::LearnerChooser(Chosen chosen, QWidget *parent) : QDialog(parent), chosen_(std::move(chosen))
{
    setWindowCaption(this, QStringLiteral("学習者の選択"));
    setWindowModality(Qt::WindowModal);
    setMinimumSize(480, 420);
    resize(600, 640);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    heading = new QLabel(this);
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(layoutFont(Face::Default, 18, true));
    heading->setAccessibleName(QStringLiteral("見出し"));
    // Cut to the window's width rather than widen it (showHeading).
    heading->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    heading->setMinimumWidth(1);
    layout->addWidget(heading);
    hint = new QLabel(this);
    hint->setTextFormat(Qt::PlainText);
    hint->setWordWrap(true);
    hint->setFont(layoutFont(Face::Default, 11));
    layout->addWidget(hint);

    classList = new QListWidget(this);
    classList->setAccessibleName(QStringLiteral("組"));
    prepareList(classList, false, 22);
    layout->addWidget(classList, 1);
    auto *names = new NameList(this);
    nameList = names;
    nameList->setAccessibleName(QStringLiteral("名前"));
    prepareList(nameList, true, 18);
    layout->addWidget(nameList, 1);

    auto *buttons = new QHBoxLayout;
    backButton = makeButton(QStringLiteral("組を選び直す"), this);
    outsideButton = makeButton(QStringLiteral("名簿外で使う"), this);
    outsideButton->setToolTip(QStringLiteral("名簿にない人は、名簿外として記録します"));
    closeButton = makeButton(QStringLiteral("閉じる"), this);
    closeButton->setToolTip(QStringLiteral("選ばずに閉じます（学習者は変わりません）"));
    buttons->addWidget(backButton);
    buttons->addStretch(1);
    buttons->addWidget(outsideButton);
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);

    // A click opens a class or chooses a name; Enter does the same
    // (keyPressEvent).
    connect(classList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { showNames(classList->row(item)); });
    connect(nameList, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        // The second click of a double click on a class lands on the names
        // shown in its place: it chooses nobody.
        if (namesShownAt_.isValid() && namesShownAt_.elapsed() > QApplication::doubleClickInterval())
            chooseRow(nameList->row(item));
    });
    connect(backButton, &QPushButton::clicked, this, [this] { showClasses(); });
    connect(outsideButton, &QPushButton::clicked, this, [this] { chooseDefault(); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    showClasses();
}

void LearnerChooser::setLearners(const std::vector<Learner> &learners, const QString &currentId)
{
    const QString grade = shownClass_ >= 0 ? classes_[shownClass_].grade : QString();
    const QString className = shownClass_ >= 0 ? classes_[shownClass_].className : QString();
    // Opened afresh, it begins with the classes.
    const bool onNames = step_ == Step::Name && isVisible();
    static_cast<NameList *>(nameList)->setLearners(nullptr);
    classes_ = classesToChoose(learners);
    currentId_ = currentId;
    defaultLearner_ = Learner{};
    for (const Learner &learner : learners) {
        if (learner.isDefault)
            defaultLearner_ = learner;
    }
    if (defaultLearner_.name.isEmpty())
        defaultLearner_.name = defaultLearnerName();

    classList->clear();
    int currentClass = -1;
    for (std::size_t i = 0; i < classes_.size(); ++i) {
        const QString label = classes_[i].label.isEmpty() ? QStringLiteral("組なし") : classes_[i].label;
        auto *item = new QListWidgetItem(label, classList);
        item->setData(kNameRole, label);
        for (const Learner &learner : classes_[i].learners) {
            if (!currentId_.isEmpty() && learner.id == currentId_)
                currentClass = static_cast<int>(i);
        }
    }
    // The class shown stays while it is still there; one class is shown at once.
    int again = -1;
    for (std::size_t i = 0; i < classes_.size(); ++i) {
        if (onNames && classes_[i].grade == grade && classes_[i].className == className)
            again = static_cast<int>(i);
    }
    if (classes_.size() == 1)
        showNames(0);
    else if (again >= 0)
        showNames(again);
    else {
        showClasses();
        classList->setCurrentRow(std::max(currentClass, 0));
    }
}

void LearnerChooser::showClasses()
{
    // With one class there is nothing to go back to.
    if (classes_.size() == 1 && step_ == Step::Name)
        return;
    step_ = Step::Class;
    shownClass_ = -1;
    nameList->hide();
    classList->show();
    backButton->hide();
    hint->setText(QStringLiteral("↑↓ で選んで Enter、またはクリックしてください。"));
    if (classList->currentRow() < 0 && classList->count() > 0)
        classList->setCurrentRow(0);
    classList->setFocus();
    showHeading();
}

void LearnerChooser::showNames(int classIndex)
{
    if (classIndex < 0 || classIndex >= static_cast<int>(classes_.size()))
        return;
    step_ = Step::Name;
    shownClass_ = classIndex;
    classList->setCurrentRow(classIndex);
    const ClassToChoose &shown = classes_[classIndex];
    auto *names = static_cast<NameList *>(nameList);
    names->setLearners(&shown.learners);
    nameList->clear();
    int current = 0;
    for (std::size_t i = 0; i < shown.learners.size(); ++i) {
        const Learner &learner = shown.learners[i];
        auto *item = new QListWidgetItem(learnerRowText(learner), nameList);
        item->setData(kNumberRole, learner.number);
        item->setData(kNameRole, learner.name);
        if (learner.id == currentId_)
            current = static_cast<int>(i);
    }
    nameList->setCurrentRow(current);
    classList->hide();
    nameList->show();
    backButton->setVisible(classes_.size() > 1);
    hint->setText(classes_.size() > 1
                      ? QStringLiteral("出席番号を打つと、その人に移ります。Enter かクリックで決まります。"
                                       "Esc で組に戻ります。")
                      : QStringLiteral("出席番号を打つと、その人に移ります。Enter かクリックで決まります。"));
    nameList->setFocus();
    namesShownAt_.start();
    showHeading();
}

void LearnerChooser::showHeading()
{
    const QString prompt = step_ == Step::Class ? QStringLiteral("自分の組を選んでください")
                                                : QStringLiteral("自分の名前を選んでください");
    QString label;
    if (step_ == Step::Name && !classes_[shownClass_].label.isEmpty())
        label = classes_[shownClass_].label + QStringLiteral("：");
    // A long class name is cut short; the prompt always shows whole.
    const QFontMetrics metrics(heading->font());
    const int room = heading->contentsRect().width() - metrics.horizontalAdvance(prompt);
    heading->setText(metrics.elidedText(label, Qt::ElideRight, std::max(room, 0)) + prompt);
}

void LearnerChooser::chooseRow(int row)
{
    if (step_ != Step::Name || row < 0 || row >= static_cast<int>(classes_[shownClass_].learners.size()))
        return;
    choose(classes_[shownClass_].learners[row]);
}

void LearnerChooser::chooseDefault()
{
    choose(defaultLearner_);
}

void LearnerChooser::choose(const Learner &learner)
{
    const Learner taken = learner;
    if (chosen_)
        chosen_(taken);
    accept();
}

void LearnerChooser::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // On a button it presses that button; from the lists, which pass
        // Enter on, it opens the class or chooses the name.
        if (auto *button = qobject_cast<QPushButton *>(focusWidget())) {
            button->click();
            return;
        }
        if (step_ == Step::Class)
            showNames(classList->currentRow());
        else
            chooseRow(nameList->currentRow());
        return;
    case Qt::Key_Escape:
        if (step_ == Step::Name && classes_.size() > 1) {
            showClasses();
            return;
        }
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}

void LearnerChooser::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    showHeading();
}
