#include "frame/Controls.h"

#include <QFrame>
#include <QIcon>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

void fillBackground(QWidget *widget, const QColor &colour)
{
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
}

QFrame *makePanel(QWidget *parent, const QRect &rect, const QColor &colour)
{
    auto *frame = new QFrame(parent);
    frame->setFrameShape(QFrame::NoFrame);
    frame->setGeometry(rect);
    fillBackground(frame, colour);
    return frame;
}

QLabel *makeLabel(QWidget *parent, const QString &text, const QRect &rect, const QColor &colour, const QFont &font)
{
    auto *label = new QLabel(parent);
    // Lesson text comes from outside: "<b>" or "&" in it is drawn as written,
    // never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setGeometry(rect);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

QPushButton *makePictureButton(QWidget *parent, const QRect &rect, const QString &picture, const QString &tooltip)
{
    auto *button = new QPushButton(parent);
    button->setGeometry(rect);
    button->setIcon(QIcon(picture));
    button->setIconSize(QSize(32, 32));
    button->setToolTip(tooltip);
    return button;
}

QToolButton *makePictureBox(QWidget *parent, const QRect &rect, const QString &picture, const QString &tooltip)
{
    auto *box = new QToolButton(parent);
    box->setGeometry(rect);
    box->setAutoRaise(true);
    box->setIcon(QIcon(picture));
    box->setIconSize(rect.size());
    box->setToolTip(tooltip);
    box->setFocusPolicy(Qt::StrongFocus);
    return box;
}

QPushButton *makeReturnButton(QWidget *parent, const QRect &rect)
{
    return makePictureButton(parent, rect, QStringLiteral(":/assets/door.png"), QStringLiteral("メニューに戻る"));
}

QPushButton *makeSpeakerButton(QWidget *parent, const QRect &rect)
{
    return makePictureButton(parent, rect, QStringLiteral(":/assets/speaker.png"), QStringLiteral("発音"));
}

namespace {

// A line box that no input method can write into. Turning the toolkit's
// input-method attribute off is not enough for a line edit: it still answers
// an input method's "enabled?" question with yes, so a Japanese input method
// would stay on and compose full-width letters. This box says no, and drops
// any composition that is sent to it anyway.
class WordBox final : public QLineEdit {
public:
    using QLineEdit::inputMethodQuery;
    using QLineEdit::QLineEdit;

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override
    {
        if (query == Qt::ImEnabled)
            return false;
        return QLineEdit::inputMethodQuery(query);
    }

protected:
    void inputMethodEvent(QInputMethodEvent *event) override { event->ignore(); }
};

}  // namespace

bool isWordBox(const QObject *object)
{
    return dynamic_cast<const WordBox *>(object) != nullptr;
}

QLineEdit *makeWordBox(QWidget *parent, const QRect &rect, const QFont &font)
{
    auto *box = new WordBox(parent);
    box->setGeometry(rect);
    box->setFont(font);
    // The attribute keeps the toolkit from handing keys to an input method;
    // the hints tell a platform keyboard to offer plain Latin keys.
    box->setAttribute(Qt::WA_InputMethodEnabled, false);
    box->setInputMethodHints(Qt::ImhLatinOnly | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    return box;
}
