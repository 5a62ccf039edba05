/*
 * Walks the shown controls of a window and describes each layout fault it finds in a line of text:
 * a control reaching outside its parent, two siblings lying over each other, or a text too large
 * for the room its control gives it. LayoutFaults starts checkChildren at the window, and
 * checkChildren calls itself for the controls inside, passing each one through checkTexts to the
 * measuring function for its kind. They all append to one list handed down by reference, so an
 * empty result means that no fault was found. Sizes, fonts and styles are read as they stand, so
 * the window must have its final layout before the call.
 */
#include "window_check.h"

#include <QAbstractItemModel>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>

namespace windowcheck {

namespace {

// Falls back to the class name, so unnamed siblings of one class get the same name in a fault; the
// rectangles printed beside them help to tell them apart.
QString nameOf(const QWidget* w)
{
    const QString own = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    return own;
}

QString pathOf(const QWidget* w, const QWidget* window)
{
    QStringList parts;
    // Climbs from the control to the window and prepends each name, so the path reads from the
    // outside in, as in "window/panel/button". The window itself is included before the loop
    // stops.
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        parts.prepend(nameOf(p));
        if (p == window)
            break;
    }
    return parts.join(QLatin1Char('/'));
}

QString rectText(const QRect& r)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString sizeText(const QSize& s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); }

// Controls whose children are their own parts (scroll bars, a viewport, an edit inside
// a box): they are checked as one control.
bool isComposite(const QWidget* w)
{
    return qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QComboBox*>(w)
        || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QLineEdit*>(w)
        || qobject_cast<const QMenuBar*>(w) || qobject_cast<const QTabBar*>(w);
}

// A frame drawn around others (a bevel) or a picture: the controls inside it are drawn on it.
bool isBackground(const QWidget* w)
{
    if (auto* l = qobject_cast<const QLabel*>(w))
        return !l->pixmap().isNull();
    // The class name is compared exactly because QLabel and the scroll areas also derive from
    // QFrame, and a cast would take them for bevels. A frame with children of its own is a
    // container, not a background.
    return QByteArray(w->metaObject()->className()) == "QFrame" && w->findChildren<QWidget*>().isEmpty();
}

// Both must have the same parent, since geometry() is in the parent's coordinates. Controls that
// merely touch do not overlap: one at x 0 with width 10 ends at pixel 9, and its neighbour may
// start at 10. A background is excused only when it holds the other control whole; crossing its
// edge still counts.
bool overlaps(const QWidget* a, const QWidget* b)
{
    const QRect ra = a->geometry(), rb = b->geometry();
    if (!ra.intersects(rb))
        return false;
    return !(isBackground(a) && ra.contains(rb)) && !(isBackground(b) && rb.contains(ra));
}

bool isQtInternal(const QWidget* w) { return w->objectName().startsWith(QLatin1String("qt_")); }

QList<QWidget*> shownChildren(QWidget* parent)
{
    QList<QWidget*> out;
    // isHidden() asks about the child's own state, while isVisible() would also be false whenever
    // a parent is off the screen. Dialogs owned by the parent are windows with a place of their
    // own, so they are left out.
    for (QWidget* c : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!c->isWindow() && !c->isHidden() && !isQtInternal(c) && c->width() > 0 && c->height() > 0)
            out << c;
    return out;
}

void checkLabel(const QLabel* l, const QString& path, QStringList& faults)
{
    if (!l->pixmap().isNull() || l->text().isEmpty())
        return;
    const int m = l->margin();
    QRect avail = l->contentsRect().adjusted(m, m, -m, -m);
    // QLabel's indent is negative until it is set, so only a positive one takes room, on the side
    // the text is aligned to. With contents 100 wide, margin 2 and a left indent of 5, 91 pixels
    // remain.
    if (l->indent() > 0)
        avail.adjust(l->alignment() & Qt::AlignLeft ? l->indent() : 0, 0,
                     l->alignment() & Qt::AlignRight ? -l->indent() : 0, 0);
    QSize need;
    // The same guess QLabel makes for automatic format; measured as plain text, the tags would
    // count as letters.
    const bool rich = l->textFormat() == Qt::RichText
        || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
    if (rich) {
        QTextDocument doc;
        doc.setDocumentMargin(0);
        doc.setDefaultFont(l->font());
        doc.setHtml(l->text());
        // The width must be set before measuring, as the height depends on where the lines break.
        if (l->wordWrap())
            doc.setTextWidth(avail.width());
        // Rounds fractions up, so that 80.2 needs 81 pixels while 80.0 still needs 80.
        need = QSize(int(doc.idealWidth() + 0.999), int(doc.size().height() + 0.999));
    } else {
        const QFontMetrics fm(l->font());
        const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs | (l->wordWrap() ? Qt::TextWordWrap : 0)
            | (l->buddy() ? Qt::TextShowMnemonic : 0);
        // Without word wrap the rectangle is practically unbounded, so the full width is found.
        // With it the text breaks at the room's width and mostly grows in height. The ampersand is
        // left out of the width only with a buddy, when it marks the shortcut letter.
        need = fm.boundingRect(QRect(0, 0, l->wordWrap() ? avail.width() : 100000, 100000), flags, l->text()).size();
    }
    if (need.width() > avail.width() || need.height() > avail.height())
        faults << QStringLiteral("%1 cuts its text \"%2\": needs %3, has %4")
                      .arg(path, l->text(), sizeText(need), sizeText(avail.size()));
}

int iconPart(const QAbstractButton* b)
{
    // The 4 pixels are the gap allowed between icon and text.
    return b->icon().isNull() ? 0 : b->iconSize().width() + 4;
}

void checkButton(QAbstractButton* b, const QString& path, QStringList& faults)
{
    if (b->text().isEmpty())
        return;
    const QFontMetrics fm(b->font());
    const QSize text = fm.size(Qt::TextShowMnemonic, b->text());
    QRect avail;
    if (auto* t = qobject_cast<QToolButton*>(b)) {
        // The text of an icon-only button is not drawn, so it cannot be cut.
        if (t->toolButtonStyle() == Qt::ToolButtonIconOnly)
            return;
        avail = t->rect().adjusted(3, 3, -3, -3);
    } else {
        QStyleOptionButton opt;
        // initFrom() fills in just the general state of a widget. The text, icon and button
        // features are added by hand, because the style may reckon the contents rectangle from
        // them.
        opt.initFrom(b);
        opt.text = b->text();
        opt.icon = b->icon();
        opt.iconSize = b->iconSize();
        QStyle::SubElement part = QStyle::SE_PushButtonContents;
        if (qobject_cast<QCheckBox*>(b))
            part = QStyle::SE_CheckBoxContents;
        else if (qobject_cast<QRadioButton*>(b))
            part = QStyle::SE_RadioButtonContents;
        else if (auto* p = qobject_cast<QPushButton*>(b)) {
            if (p->isFlat())
                opt.features |= QStyleOptionButton::Flat;
            if (p->isDefault())
                opt.features |= QStyleOptionButton::DefaultButton;
            if (p->autoDefault())
                opt.features |= QStyleOptionButton::AutoDefaultButton;
        }
        avail = b->style()->subElementRect(part, &opt, b);
    }
    const QSize need(text.width() + iconPart(b), text.height());
    if (need.width() > avail.width() || need.height() > avail.height())
        faults << QStringLiteral("%1 cuts its text \"%2\": needs %3, has %4")
                      .arg(path, b->text(), sizeText(need), sizeText(avail.size()));
}

void checkLineEdit(QLineEdit* e, const QString& path, QStringList& faults)
{
    // The text as shown, so a password field is measured by its mask characters.
    const QString text = e->displayText();
    if (text.isEmpty())
        return;
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    const QMargins tm = e->textMargins();
    // The further 2 pixels on each side stand for the space QLineEdit itself keeps beside the
    // text.
    const QRect avail = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e)
                            .adjusted(tm.left() + 2, tm.top(), -tm.right() - 2, -tm.bottom());
    const QFontMetrics fm(e->font());
    const QSize need(fm.horizontalAdvance(text), fm.height());
    if (need.width() > avail.width() || need.height() > avail.height())
        faults << QStringLiteral("%1 cuts its text \"%2\": needs %3, has %4")
                      .arg(path, text, sizeText(need), sizeText(avail.size()));
}

void checkComboBox(QComboBox* c, const QString& path, QStringList& faults)
{
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = c->isEditable();
    opt.frame = c->hasFrame();
    const QRect avail = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
    const QFontMetrics fm(c->font());
    // Every choice is measured, not just the current one, since the user may pick any of them.
    for (int i = 0; i < c->count(); ++i) {
        const QString text = c->itemText(i);
        const QSize need(fm.horizontalAdvance(text), fm.height());
        if (need.width() > avail.width() || need.height() > avail.height())
            faults << QStringLiteral("%1 cuts its choice \"%2\": needs %3, has %4")
                          .arg(path, text, sizeText(need), sizeText(avail.size()));
    }
}

void checkGroupBox(QGroupBox* g, const QString& path, QStringList& faults)
{
    if (g->title().isEmpty())
        return;
    // The 12 pixels are room for the frame beside the title: a title 90 wide needs a box at least
    // 102 wide.
    const int need = QFontMetrics(g->font()).size(Qt::TextShowMnemonic, g->title()).width() + 12;
    if (need > g->width())
        faults << QStringLiteral("%1 cuts its title \"%2\"").arg(path, g->title());
}

// Every header title and cell text of the first rows fits its column.
void checkTable(QTableView* t, const QString& path, QStringList& faults)
{
    const QAbstractItemModel* model = t->model();
    if (!model)
        return;
    QHeaderView* header = t->horizontalHeader();
    const int headerMargin = t->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    // The item delegate keeps the focus margin and one pixel more on each side of a cell's text.
    const int cellMargin = t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1;
    const QFontMetrics headerMetrics(header->font());
    // The limit keeps the check quick on long tables; a text too wide below row 200 is not seen.
    const int rows = std::min(model->rowCount(), 200);
    for (int c = 0; c < model->columnCount(); ++c) {
        if (t->isColumnHidden(c))
            continue;
        const int width = t->columnWidth(c);
        const QString title = model->headerData(c, Qt::Horizontal).toString();
        if (!header->isHidden() && headerMetrics.horizontalAdvance(title) + 2 * headerMargin > width)
            faults << QStringLiteral("%1 cuts the title \"%2\" of column %3 (width %4)").arg(path, title).arg(c).arg(width);
        for (int r = 0; r < rows; ++r) {
            const QModelIndex i = model->index(r, c);
            const QString text = model->data(i, Qt::DisplayRole).toString();
            if (text.isEmpty())
                continue;
            // A font given by the model, such as a bold one, replaces the table's font for that
            // cell, as it does in drawing.
            const QVariant f = model->data(i, Qt::FontRole);
            const QFontMetrics fm(f.isValid() ? f.value<QFont>() : t->font());
            if (fm.horizontalAdvance(text) + 2 * cellMargin > width) {
                faults << QStringLiteral("%1 cuts \"%2\" in row %3, column %4 (width %5)")
                              .arg(path, text)
                              .arg(r)
                              .arg(c)
                              .arg(width);
                // One cell is enough to show that the column is too narrow; the check goes on with
                // the next column.
                break;
            }
        }
    }
}

// The kinds exclude each other, so the order of the casts does not matter. A control of another
// kind is not measured here, though its place and overlaps are still checked.
void checkTexts(QWidget* w, const QString& path, QStringList& faults)
{
    if (auto* l = qobject_cast<QLabel*>(w))
        checkLabel(l, path, faults);
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        checkButton(b, path, faults);
    else if (auto* e = qobject_cast<QLineEdit*>(w))
        checkLineEdit(e, path, faults);
    else if (auto* c = qobject_cast<QComboBox*>(w))
        checkComboBox(c, path, faults);
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        checkGroupBox(g, path, faults);
    else if (auto* t = qobject_cast<QTableView*>(w))
        checkTable(t, path, faults);
}

void checkChildren(QWidget* parent, const QWidget* window, QStringList& faults)
{
    const QList<QWidget*> children = shownChildren(parent);
    const QRect inside = parent->rect();
    for (int i = 0; i < children.size(); ++i) {
        QWidget* c = children[i];
        const QString path = pathOf(c, window);
        // Both rectangles are in the parent's coordinates. In a parent 200 wide, a child at x 150
        // with width 60 reaches pixel 209, beyond the last one, 199.
        if (!inside.contains(c->geometry()))
            faults << QStringLiteral("%1 %2 is cut by %3 %4")
                          .arg(path, rectText(c->geometry()), pathOf(parent, window), rectText(inside));
        // Starting after i compares each pair once and never a control with itself.
        for (int j = i + 1; j < children.size(); ++j)
            if (overlaps(c, children[j]))
                faults << QStringLiteral("%1 %2 overlaps %3 %4")
                              .arg(path, rectText(c->geometry()), pathOf(children[j], window),
                                   rectText(children[j]->geometry()));
        checkTexts(c, path, faults);
        if (!isComposite(c))
            checkChildren(c, window, faults);
    }
}

} // namespace

// The window is passed both as the first parent and as the root at which paths begin; the root
// stays the same through the recursion. The window's own place on the screen is not checked.
QStringList LayoutFaults(QWidget& window)
{
    QStringList faults;
    checkChildren(&window, &window, faults);
    return faults;
}

} // namespace windowcheck
