/*
 * Builds Qt dialogs from static design tables and supplies the custom controls those tables name.
 * Form's constructor walks each Control in order and converts twips to pixels with px. It creates
 * the matching widget under the window, or under a container made earlier in the table. It then
 * raises the windowed kinds above the rest and chains the tab order by tabIndex. With key preview
 * on, the form filters key presses from every control and from itself, handing the first delivery
 * to Form_KeyPress. TextBox keeps each line break's original characters in a block char-format
 * property, so text(), copies and drags give back CR, LF or CR LF exactly as they came in.
 */
#include "Toolkit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>

#include <algorithm>
#include <limits>

namespace Toolkit {

// The pixel size 11 is fontPx(8): 8 × 20 / 15 = 10.67, rounded to 11. Because the size is in
// pixels, it follows the twip layout rather than the screen's logical dpi, and the style hint lets
// a missing family fall back to any sans serif.
QFont uiFont()
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

// Loaded from the resource on every call; a missing resource gives a null pixmap.
QPixmap appPicture()
{
    return QPixmap(QStringLiteral(":/assets/vexlor.png"));
}

QPixmap splashLogo()
{
    return QPixmap(QStringLiteral(":/assets/splash-logo.png"));
}

// The base picture plus 2x, 3x and 4x copies, so QIcon can pick a whole-factor size on HiDPI
// screens. FastTransformation repeats pixels instead of blending them, so a 32 x 32 picture adds
// 64, 96 and 128 pixel versions with hard edges.
QIcon appIcon()
{
    const QPixmap picture = appPicture();
    QIcon icon(picture);
    for (int factor : {2, 3, 4})
        icon.addPixmap(picture.scaled(picture.size() * factor, Qt::IgnoreAspectRatio,
                                      Qt::FastTransformation));
    return icon;
}

namespace {

QString str(QStringView view)
{
    return view.toString();
}

// A size of zero or less keeps the window's font. Any other size goes through fontPx, so 10 points
// become 13 px (10 × 20 / 15 = 13.33, rounded).
QFont fontFor(const Font &font, const QFont &fallback)
{
    if (font.points <= 0)
        return fallback;
    QFont result(str(font.family));
    result.setPixelSize(fontPx(font.points));
    result.setBold(font.bold);
    return result;
}

// Buttons, text boxes, pictures and frames are real windows in the classic
// toolkits and always sit in front of labels, images and lines.
bool isWindowed(Kind kind)
{
    return kind != Kind::Label && kind != Kind::Image && kind != Kind::Line;
}

// A click on a widget's own surface, not on one of its controls: pressed
// and released there with the left button.
bool pressOnSurface(const QWidget *widget, const QMouseEvent *event)
{
    // This only tests the press; the caller keeps the result for releaseOnSurface.
    return event->button() == Qt::LeftButton && !widget->childAt(event->position().toPoint());
}

// A click needs a press on the surface and a release inside the widget but not over a child.
// pressed is cleared in every case, so a later stray release cannot fire.
bool releaseOnSurface(const QWidget *widget, const QMouseEvent *event, bool &pressed)
{
    const QPoint at = event->position().toPoint();
    const bool click = pressed && widget->rect().contains(at) && !widget->childAt(at);
    pressed = false;
    return click;
}

// Copies the active highlight colours into the inactive group, so a selection keeps showing after
// the focus leaves.
void keepSelectionVisible(QWidget *widget)
{
    QPalette palette = widget->palette();
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    widget->setPalette(palette);
}

} // namespace

Form::Form(const Design &design, QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QLatin1StringView(design.name));
    // WA_DeleteOnClose makes close(), and so Unload, destroy the window, which lets the next Show
    // build it afresh.
    setAttribute(Qt::WA_DeleteOnClose);
    // This is set before the controls are made, so fontFor's fallback, font(), is already this
    // font.
    setFont(uiFont());

    // CustomizeWindowHint drops the default decorations, so only the hints added here appear: a
    // title bar with a caption or a control box, and the system menu and close button only with a
    // control box.
    Qt::WindowFlags flags = (design.taskbar ? Qt::Window : Qt::Dialog) | Qt::CustomizeWindowHint;
    if (!design.caption.isEmpty() || design.controlBox)
        flags |= Qt::WindowTitleHint;
    if (design.controlBox)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    setWindowFlags(flags);
    setWindowTitle(str(design.caption));
    // design.icon only decides whether there is an icon; the icon is always the application's.
    if (design.icon)
        setWindowIcon(appIcon());

    // The window is fixed at the design's client size; for example, 5685 × 2475 twips become 379 ×
    // 165 px, since (5685 + 7) / 15 = 379 and (2475 + 7) / 15 = 165.
    const QSize client(px(design.clientWidth), px(design.clientHeight));
    setFixedSize(client);
    // Manual puts the client area at the design's left and top. CenterScreen centres the window on
    // the owner's screen, or on the primary screen when there is no owner. Default leaves the
    // placement to the window system.
    if (design.startUp == StartUp::Manual) {
        setGeometry(QRect(QPoint(px(design.left), px(design.top)), client));
    } else if (design.startUp == StartUp::CenterScreen) {
        QRect placed(QPoint(), client);
        placed.moveCenter((owner ? owner->screen() : QGuiApplication::primaryScreen())
                              ->geometry().center());
        setGeometry(placed);
    }

    QList<std::pair<int, QWidget *>> tabStops;
    QList<QWidget *> windowed;
    for (const Control &c : design.controls) {
        // findChild only finds widgets already created, so a frame named in container must come
        // earlier in the controls array.
        QWidget *parent = c.container ? findChild<QWidget *>(QLatin1StringView(c.container)) : this;
        Q_ASSERT_X(parent, c.name, "container missing from the design");
        const QRect box(px(c.left), px(c.top), px(c.width), px(c.height));
        QWidget *widget = nullptr;

        switch (c.kind) {
        case Kind::CommandButton: {
            auto *button = new QPushButton(str(c.caption), parent);
            // Default lets QDialog give Enter to this button. Each Cancel button overwrites
            // cancel_, so the last one in the table is the one reject clicks.
            button->setDefault(c.settings & Default);
            if (c.settings & Cancel)
                cancel_ = button;
            widget = button;
            break;
        }
        case Kind::TextBox:
            if (c.settings & MultiLine) {
                widget = new TextBox(parent);
            } else {
                auto *edit = new QLineEdit(parent);
                // QLineEdit silently cuts text at 32767 characters by default.
                edit->setMaxLength(std::numeric_limits<int>::max());
                widget = edit;
            }
            if (c.settings & KeepSelection)
                keepSelectionVisible(widget);
            break;
        case Kind::Label: {
            auto *label = new QLabel(str(c.caption), parent);
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            // Word wrap is on only without AutoSize, so an auto-sized label grows to one line of
            // its caption when adjustSize runs.
            label->setWordWrap(!(c.settings & AutoSize));
            widget = label;
            break;
        }
        case Kind::PictureBox: {
            auto *picture = new PictureBox(parent);
            // Picture kinds call c.picture unconditionally, so their designs must set it.
            picture->setPicture(c.picture());
            widget = picture;
            break;
        }
        case Kind::Image: {
            auto *image = new Image(parent);
            image->setPicture(c.picture());
            widget = image;
            break;
        }
        case Kind::Frame:
            widget = new Frame(parent);
            break;
        case Kind::Line:
            // A line reads left/top as one end and width/height as the other end, and it sets its
            // own geometry, which is why setGeometry is skipped for it below.
            widget = new Line(QPoint(px(c.left), px(c.top)), QPoint(px(c.width), px(c.height)),
                              QColor(c.colour), c.lineWidth, parent);
            break;
        }

        widget->setObjectName(QLatin1StringView(c.name));
        // The dynamic property Index marks members of a control array; -1 means the control is not
        // in one.
        if (c.index >= 0)
            widget->setProperty("Index", c.index);
        widget->setFont(fontFor(c.font, font()));
        if (c.kind != Kind::Line)
            widget->setGeometry(box);
        // This runs after setGeometry, so the design's top-left stays and only the size changes.
        // For a PictureBox the new size is the picture plus its frame.
        if (c.settings & AutoSize)
            widget->adjustSize();
        if (c.settings & BlackText) {
            QPalette palette = widget->palette();
            palette.setColor(QPalette::WindowText, Qt::black);
            widget->setPalette(palette);
        }
        // The tooltip also becomes the accessible description.
        if (!c.tooltip.isEmpty()) {
            widget->setToolTip(str(c.tooltip));
            widget->setAccessibleDescription(str(c.tooltip));
        }
        if (!c.accessibleName.isEmpty())
            widget->setAccessibleName(str(c.accessibleName));
        if (c.settings & Hidden)
            widget->hide();
        // Only focusable widgets join the tab chain. Labels and PictureBoxes default to NoFocus,
        // so their tabIndex is ignored.
        if (c.tabIndex >= 0 && widget->focusPolicy() != Qt::NoFocus)
            tabStops.append({c.tabIndex, widget});
        if (isWindowed(c.kind))
            windowed.append(widget);
        // With key preview, the form filters every control, so eventFilter sees a key press before
        // the focused control does.
        if (design.keyPreview)
            widget->installEventFilter(this);
    }

    // Raising happens after every widget exists, so buttons, text boxes, pictures and frames sit
    // above labels, images and lines whatever their order in the design.
    for (QWidget *widget : windowed)
        widget->raise();
    // stable_sort keeps design order among equal tabIndex values. Consecutive stops are then
    // chained: stops 0, 1, 2 and 3 give 0→1, 1→2 and 2→3.
    std::ranges::stable_sort(tabStops, {}, &std::pair<int, QWidget *>::first);
    for (qsizetype i = 1; i < tabStops.size(); ++i)
        setTabOrder(tabStops[i - 1].second, tabStops[i].second);
    // The sorted list is kept for focusFirst.
    for (const auto &stop : tabStops)
        tabOrder_.append(stop.second);
    // The form filters itself too, so a key pressed while no control has the focus still reaches
    // Form_KeyPress.
    if (design.keyPreview)
        installEventFilter(this);
}

// Show calls this before show(), which is why visibility is tested with isVisibleTo rather than
// isVisible.
void Form::focusFirst()
{
    for (QWidget *widget : std::as_const(tabOrder_)) {
        if (widget->isVisibleTo(this) && widget->isEnabled()) {
            widget->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

// The base reject is never called, so Esc by itself never hides or closes the window.
void Form::reject()
{
    // Esc: the cancel button's click, or nothing when the window has none.
    if (cancel_ && cancel_->isVisible() && cancel_->isEnabled())
        cancel_->click();
}

void Form::closeEvent(QCloseEvent *event)
{
    // This is set first, so loaded() already skips the window even though WA_DeleteOnClose deletes
    // it only later.
    unloaded_ = true;
    // Owned windows go with their owner, not one event-loop turn later.
    for (Form *owned : findChildren<Form *>(Qt::FindDirectChildrenOnly))
        owned->close();
    event->accept();
}

bool Form::eventFilter(QObject *watched, QEvent *event)
{
    // Key preview: the window sees each character key before the control
    // with the focus does. A key that the control ignores comes back up to
    // the window; only its first delivery counts.
    if (event->type() == QEvent::KeyPress) {
        // A key that propagated up to an ancestor arrives again with a different watched object
        // and is not passed on twice.
        QWidget *target = focusWidget() ? focusWidget() : this;
        const QString text = static_cast<QKeyEvent *>(event)->text();
        if (watched == target && !text.isEmpty()) {
            // KeyAscii is the first UTF-16 unit of the key's text. If Form_KeyPress sets it to 0
            // or unloads the window, the key is consumed.
            int KeyAscii = text.at(0).unicode();
            Form_KeyPress(KeyAscii);
            if (KeyAscii == 0 || unloaded_)
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Form::mousePressEvent(QMouseEvent *event)
{
    // This keeps the press result for mouseReleaseEvent, so Form_Click needs both press and
    // release on the bare surface.
    pressed_ = pressOnSurface(this, event);
}

void Form::mouseReleaseEvent(QMouseEvent *event)
{
    if (releaseOnSurface(this, event, pressed_))
        Form_Click();
}

void Unload(Form *form)
{
    // close() runs closeEvent, which also closes owned forms; WA_DeleteOnClose then deletes the
    // window.
    form->close();
}

namespace {

// A user property on a break's char format, holding the characters that break came from.
constexpr int BreakProperty = QTextFormat::UserProperty + 1;

// How many characters of text, from i, QTextCursor::insertText would turn
// into one block break.
qsizetype breakLength(const QString &text, qsizetype i)
{
    switch (text.at(i).unicode()) {
    case u'\r':
        // CR LF counts as one break of two characters, so it reads back as CR LF rather than as
        // two breaks.
        return i + 1 < text.size() && text.at(i + 1) == u'\n' ? 2 : 1;
    case u'\n':
    case u'\u2029':
    case u'\uFDD0': // QTextBeginningOfFrame
    case u'\uFDD1': // QTextEndOfFrame
        return 1;
    default:
        return 0;
    }
}

} // namespace

// Lines wrap at the widget's width with no scroll bars, and Tab moves the focus instead of
// inserting a tab.
TextBox::TextBox(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
}

QString TextBox::text() const
{
    // characterCount includes the document's final paragraph separator, hence the - 1.
    return text(0, document()->characterCount() - 1);
}

// Rebuilds [from, to) block by block. The break before a block lies at its position - 1, so it is
// in range exactly when start > from and start <= to. It is written from the stored property, or
// as LF when there is none. For blocks "ab" at 0 and "cd" at 3 joined by a stored CR LF, text(1,
// 4) gives "b", CR LF, "c".
QString TextBox::text(int from, int to) const
{
    QString out;
    // Document positions count a break as one character while the output may use two, so this is
    // only a starting capacity.
    out.reserve(to - from);
    for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        const int start = block.position();
        if (start > from) {
            // The break in front of this block is in range.
            const QString original = block.charFormat().property(BreakProperty).toString();
            out += original.isEmpty() ? QStringLiteral("\n") : original;
        }
        const QString line = block.text();
        const qsizetype first = std::max(from, start) - start;
        const qsizetype last = std::min<qsizetype>(to - start, line.size());
        if (last > first)
            out += QStringView(line).sliced(first, last - first);
    }
    return out;
}

void TextBox::insert(const QString &text)
{
    // One edit block means a single undo reverts the whole insert.
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    QTextCharFormat plain = cursor.charFormat();
    // The property is cleared so text typed or inserted after a stored break does not carry that
    // break's record.
    plain.clearProperty(BreakProperty);
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = breakLength(text, i);
        if (!length) {
            ++i;
            continue;
        }
        // The run before the break goes in with the plain format. The new block's char format then
        // records the break's exact characters for text() to restore.
        cursor.insertText(text.sliced(start, i - start), plain);
        QTextCharFormat separator = plain;
        separator.setProperty(BreakProperty, text.sliced(i, length));
        cursor.insertBlock(cursor.blockFormat(), separator);
        i += length;
        start = i;
    }
    cursor.insertText(text.sliced(start), plain);
    cursor.endEditBlock();
    setTextCursor(cursor);
}

void TextBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (event->modifiers() & Qt::ControlModifier)
            insert(QStringLiteral("\n"));
        else
            event->ignore(); // the window's default button takes Enter
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TextBox::insertFromMimeData(const QMimeData *source)
{
    // Pastes and drops go through insert so their breaks are recorded; only the plain text is
    // taken, never rich text.
    if (source->hasText())
        insert(source->text());
}

QMimeData *TextBox::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    auto *mime = new QMimeData;
    // Copies and drags use text(), so the clipboard gets the original break characters.
    mime->setText(text(cursor.selectionStart(), cursor.selectionEnd()));
    return mime;
}

PictureBox::PictureBox(QWidget *parent)
    : QFrame(parent)
{
    // With the Panel style, frameWidth equals the line width, 2 px per side.
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
}

void PictureBox::setPicture(const QPixmap &picture)
{
    picture_ = picture;
    update();
}

QSize PictureBox::sizeHint() const
{
    // A 32 x 32 picture with the 2-px frame gives a hint of 36 x 36.
    const int border = 2 * frameWidth();
    return picture_.deviceIndependentSize().toSize() + QSize(border, border);
}

void PictureBox::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    // The picture is drawn unscaled at the contents' top-left and clipped there, so a picture
    // larger than the box is cut off, not shrunk.
    painter.setClipRect(contentsRect());
    painter.drawPixmap(contentsRect().topLeft(), picture_);
}

void PictureBox::mouseReleaseEvent(QMouseEvent *event)
{
    // There is no press tracking; any left release inside the box emits clicked.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}

Image::Image(QWidget *parent)
    : QWidget(parent)
{
}

void Image::setPicture(const QPixmap &picture)
{
    picture_ = picture;
    update();
}

void Image::paintEvent(QPaintEvent *)
{
    // No smooth transform: nearest-neighbour keeps the pixel art crisp.
    QPainter(this).drawPixmap(rect(), picture_);
}

void Image::mousePressEvent(QMouseEvent *event)
{
    event->accept(); // an image has no click; do not pass it to the frame
}

Frame::Frame(QWidget *parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::Box | QFrame::Sunken);
}

void Frame::mousePressEvent(QMouseEvent *event)
{
    pressed_ = pressOnSurface(this, event);
}

void Frame::mouseReleaseEvent(QMouseEvent *event)
{
    if (releaseOnSurface(this, event, pressed_))
        emit clicked();
}

Line::Line(QPoint from, QPoint to, QColor colour, int width, QWidget *parent)
    : QWidget(parent)
    , colour_(colour)
    , width_(width)
{
    // Mouse events pass through to whatever lies under the line.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The widget's box is the line's bounding rectangle grown by the pen width on each side, and
    // the line is stored relative to that box. From (10,20) to (50,20) with width 1, the box spans
    // (9,19)-(51,21) and the line runs (1,1)-(41,1).
    const QRect box = QRect(from, to).normalized().adjusted(-width, -width, width, width);
    setGeometry(box);
    line_ = QLine(from - box.topLeft(), to - box.topLeft());
}

void Line::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QPen(colour_, width_));
    painter.drawLine(line_);
}

} // namespace Toolkit
