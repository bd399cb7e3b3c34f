// The style list and the thirty themes, style files, the four grids (widths, header, row
// heights, colours) and the colour commands of the Options page and the planner's menu.

#include "pemmo1.h"

#include "ui_TPemmo1.h"

#include "bindings.h"
#include "contrast.h"
#include "errordisplay.h"
#include "samplecolors.h"
#include "themes.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QTextCharFormat>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QListWidget>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidget>

#include <functional>
#include <optional>

using samplecolors::fontColor;
using samplecolors::setFontColor;

namespace {

// GRID_FONT_COLOR's start value: no grid font colour has been chosen yet.
constexpr quint32 NoGridFontColor = 0xFFF5F5DCu;
constexpr int GridRowHeight = 30;

// The grid font colour each style brings while none is chosen, by list position. The
// last four styles and the empty last item have none of their own; they take white, as
// does a list without a selection.
quint32 styleGridFontColor(int position)
{
    static const quint32 colours[] = {
        0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, // Air .. Copper
        0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu, 0xFFFFA500u, 0xFF000000u, // Coral Crystal .. Emerald Crystal
        0xFF000000u, 0xFF808080u, 0xFF708090u, 0xFF4169E1u, 0xFFBC8F8Fu, // Emerald Dark .. GoldenGraphite
        0xFFFA8072u, 0xFF8A2BE2u, 0xFFF0FBFFu, 0xFF000000u, 0xFF000000u, // iOS .. Mac
        0xFF000000u, 0xFF000000u, 0xFFF0FBFFu, 0xFF808080u, 0xFF808080u, // MacBlue .. Vapor
        0xFFF0FBFFu,                                                     // Transparent
    };
    constexpr int known = int(sizeof colours / sizeof colours[0]);
    return position >= 0 && position < known ? colours[position] : 0xFFFFFFFFu;
}

// A style name is accepted only as a plain file name inside the style folder.
bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

QString cssColour(quint32 argb)
{
    const QColor c = QColor::fromRgba(argb);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alpha());
}

// The grid's background colour, once one has been given.
std::optional<quint32> gridFill(const QWidget *grid)
{
    const QVariant v = grid->property("quilletGridFill");
    return v.isValid() ? std::optional<quint32>(v.value<quint32>()) : std::nullopt;
}

// The colour a grid's cells are drawn on: the fill given to it, or the theme's.
QColor fillOf(const QWidget *grid)
{
    const std::optional<quint32> fill = gridFill(grid);
    return fill ? QColor::fromRgba(*fill) : grid->palette().color(QPalette::Base);
}

// Text too close to the grid's background (blue on black, black on black, which is what
// the default colours give once the options have been written) is drawn in white or
// black instead, whichever stands out from the background.
quint32 visibleOn(const QWidget *grid, quint32 colour)
{
    return quillet::readableOn(QColor::fromRgba(colour), fillOf(grid)).rgba();
}

// The font colours of a grid's cells. Row 0 of a grid is its header row; the data rows
// follow. The header row, the first column of the data rows and the other data cells
// each keep their own colour (the grid font command leaves the first two alone). A part
// without a colour shows the theme's text colour.
class GridCellColours : public QStyledItemDelegate {
public:
    explicit GridCellColours(QTableView *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    std::optional<quint32> header, firstColumn, inner;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const std::optional<quint32> &c = index.column() == 0 ? firstColumn : inner;
        if (c)
            option->palette.setColor(QPalette::Text, QColor::fromRgba(visibleOn(m_grid, *c)));
    }

private:
    QTableView *m_grid;
};

GridCellColours *cellColours(QTableView *grid)
{
    if (auto *own = dynamic_cast<GridCellColours *>(grid->itemDelegate()))
        return own;
    auto *own = new GridCellColours(grid);
    grid->setItemDelegate(own);
    return own;
}

void setFill(QTableView *grid, quint32 argb)
{
    grid->setProperty("quilletGridFill", QVariant::fromValue(argb));
    QPalette p = grid->palette();
    p.setColor(QPalette::Base, QColor::fromRgba(argb));
    p.setColor(QPalette::AlternateBase, QColor::fromRgba(argb));
    grid->setPalette(p);
    // The area below the rows is the viewport's own background; under a theme's style sheet
    // a palette is not handed down to it, so it gets the colour itself.
    QPalette area = grid->viewport()->palette();
    area.setColor(QPalette::Base, QColor::fromRgba(argb));
    grid->viewport()->setPalette(area);
}

// A grid without a background colour of its own takes the theme's: its palette follows the
// application's again, through every later change of theme.
void clearFill(QTableView *grid)
{
    grid->setProperty("quilletGridFill", QVariant());
    grid->setPalette(QPalette());
    grid->viewport()->setPalette(QPalette());
}

// The header row shows the header colour on the grid's fill, so it reads like its cells.
void styleHeader(QTableView *grid)
{
    GridCellColours *colours = cellColours(grid);
    const std::optional<quint32> fill = gridFill(grid);
    QString sheet = QStringLiteral("QHeaderView::section { border: none; "
                                   "border-right: 1px solid palette(mid); "
                                   "border-bottom: 1px solid palette(mid); padding: 2px 4px;");
    if (colours->header)
        sheet += QStringLiteral(" color: %1;").arg(cssColour(visibleOn(grid, *colours->header)));
    if (fill)
        sheet += QStringLiteral(" background-color: %1;").arg(cssColour(*fill));
    sheet += QStringLiteral(" }");
    grid->horizontalHeader()->setStyleSheet(sheet);
}

int columnCount(const QTableView *grid)
{
    return grid->model() ? grid->model()->columnCount() : 0;
}

int dataRowCount(const QTableView *grid)
{
    return grid->model() ? grid->model()->rowCount() : 0;
}

// Runs an update on the grids: painting waits until all of them are done.
class GridUpdate {
public:
    explicit GridUpdate(QList<QTableView *> grids) : m_grids(std::move(grids))
    {
        for (QTableView *g : m_grids)
            g->setUpdatesEnabled(false);
    }
    ~GridUpdate()
    {
        for (QTableView *g : m_grids)
            g->setUpdatesEnabled(true);
    }
    GridUpdate(const GridUpdate &) = delete;
    GridUpdate &operator=(const GridUpdate &) = delete;

private:
    QList<QTableView *> m_grids;
};

// Gives controls the hourglass and takes it back on every path.
class ControlsBusy {
public:
    explicit ControlsBusy(QList<QWidget *> controls) : m_controls(std::move(controls))
    {
        for (QWidget *w : m_controls)
            w->setCursor(Qt::WaitCursor);
    }
    ~ControlsBusy()
    {
        for (QWidget *w : m_controls)
            w->unsetCursor();
    }
    ControlsBusy(const ControlsBusy &) = delete;
    ControlsBusy &operator=(const ControlsBusy &) = delete;

private:
    QList<QWidget *> m_controls;
};

// A read-only edit as a button: a left click runs the command.
class ClickFilter : public QObject {
public:
    ClickFilter(QWidget *target, std::function<void()> onClick)
        : QObject(target), m_onClick(std::move(onClick))
    {
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
            static_cast<QWidget *>(watched)->rect().contains(
                static_cast<QMouseEvent *>(event)->position().toPoint()))
            m_onClick();
        return false;
    }

private:
    std::function<void()> m_onClick;
};

} // namespace

// ---- style files --------------------------------------------------------------------

bool TPemmo1::styleFileExists() const
{
    return isPlainFileName(m_state.STYLE_NAME) && QFileInfo(m_state.STYLE_PATH + m_state.STYLE_NAME).isFile();
}

void TPemmo1::loadStyleFile()
{
    // A style file that is missing or cannot be read is skipped without a message.
    if (styleFileExists()) {
        QFile file(m_state.STYLE_PATH + m_state.STYLE_NAME);
        if (file.open(QIODevice::ReadOnly))
            qApp->setStyleSheet(QString::fromUtf8(file.readAll()));
        ArrangeToolBar();
    }
    ui->Planner1->setStyleName(m_state.STYLE_NAME);
}

// ---- the style list ---------------------------------------------------------------------

void TPemmo1::SetStyle(int index)
{
    // The empty last item, or any position outside the thirty, leaves the look as it is.
    if (const std::optional<themes::Theme> theme = themes::load(index)) {
        themes::apply(*theme, this);
        ArrangeToolBar(); // the captions take the room the theme's buttons need
        colourCalendarWeekends();
    }
}

void TPemmo1::colourCalendarWeekends()
{
    // The calendar's red weekend days, in a red that reads on the theme's base colour.
    QCalendarWidget *calendar = ui->Calendar1;
    const QColor fill = calendar->palette().color(QPalette::Base);
    for (Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday}) {
        QTextCharFormat format = calendar->weekdayTextFormat(day);
        format.setForeground(quillet::readableTint(QColor(Qt::red), fill));
        calendar->setWeekdayTextFormat(day, format);
    }
}

void TPemmo1::ListBox1ItemClick(QListWidgetItem *item)
{
    if (!item)
        return;
    {
        ControlsBusy busy({ui->TabOptions, ui->ListBox1});
        m_state.STYLE_NAME = item->text().trimmed();
        m_state.STYLE_INDEX = ui->ListBox1->row(item);
        try {
            SetStyle(m_state.STYLE_INDEX);
        } catch (...) {
            // A style that fails to apply leaves the choice made and the old look.
        }
    }
    SetGridColor();
}

// ---- the grids --------------------------------------------------------------------------

namespace {

// Pictures show in their own controls; in a grid a picture column would only say "(BLOB)".
void hidePictureColumns(QTableView *grid)
{
    const auto *model = qobject_cast<const quillet::DataSetGridModel *>(grid->model());
    if (!model || !model->table())
        return;
    const QList<quillet::FieldDef> &defs = model->table()->fieldDefs();
    for (int c = 0; c < model->columnCount() && c < defs.size(); ++c)
        grid->setColumnHidden(c, defs[c].type == quillet::FieldType::Blob);
}

// The window's four grids: contacts, letters, the e-mail page's messages, notes.
QList<QTableView *> windowGrids(const Ui::TPemmo1 *ui)
{
    return {ui->StringGrid1, ui->LettersPageView->ui->StringGrid2, ui->MailPageView->ui->StringGrid3, ui->StringGrid4};
}

} // namespace

void TPemmo1::hidePictureColumnsOfGrids()
{
    for (QTableView *grid : {static_cast<QTableView *>(ui->StringGrid1), static_cast<QTableView *>(ui->StringGrid4)}) {
        hidePictureColumns(grid);
        // A model reset (the table reopened, a merge, a restore) shows every column again.
        connect(grid->model(), &QAbstractItemModel::modelReset, grid, [grid] { hidePictureColumns(grid); });
    }
}

void TPemmo1::SetGrid()
{
    for (int c = 0; c < columnCount(ui->StringGrid1); ++c)
        ui->StringGrid1->setColumnWidth(c, 156);

    QTableWidget *messages = ui->MailPageView->ui->StringGrid3;
    if (messages->columnCount() < 3)
        messages->setColumnCount(3);
    messages->setHorizontalHeaderLabels(
        {QStringLiteral("Date"), QStringLiteral("From EMail"), QStringLiteral("Subject")});

    const int noteColumns = columnCount(ui->StringGrid4);
    for (int c = 0; c < noteColumns; ++c)
        ui->StringGrid4->setColumnWidth(c, 150);
    for (int c : {0, 7, 8})
        if (c < noteColumns)
            ui->StringGrid4->setColumnWidth(c, 0);
}

void TPemmo1::SetGridColor()
{
    const QList<QListWidgetItem *> selected = ui->ListBox1->selectedItems();
    const quint32 styleColour =
        selected.isEmpty() ? 0xFFFFFFFFu : styleGridFontColor(ui->ListBox1->row(selected.first()));
    quint32 colour;
    if (m_state.GRID_FONT_COLOR == NoGridFontColor) {
        m_state.GRID_FONT_COLOR = styleColour;
        colour = styleColour;
    } else {
        colour = m_state.GRID_FONT_COLOR;
    }

    const struct {
        QTableView *grid;
        int columnWidth;
    } grids[] = {{ui->StringGrid1, 120},
                 {ui->LettersPageView->ui->StringGrid2, 120},
                 {ui->MailPageView->ui->StringGrid3, 300},
                 {ui->StringGrid4, 150}};
    {
        GridUpdate update(windowGrids(ui));
        // A background the user chose stays; with none chosen the grids take the theme's
        // base colours, which its text colours are made to read on.
        const bool chosenFill = samplecolors::hasChosenColor(ui->Edit41);
        for (const auto &g : grids) {
            if (chosenFill)
                setFill(g.grid, fontColor(ui->Edit41));
            else
                clearFill(g.grid);
        }
        // Every grid has its header row, so every one takes the colours, widths and heights.
        for (const auto &g : grids) {
            GridCellColours *cells = cellColours(g.grid);
            cells->header = cells->firstColumn = cells->inner = colour;
            styleHeader(g.grid);
            for (int c = 0; c < columnCount(g.grid); ++c)
                g.grid->setColumnWidth(c, g.columnWidth);
            g.grid->horizontalHeader()->setFixedHeight(GridRowHeight);
            QHeaderView *rows = g.grid->verticalHeader();
            rows->setDefaultSectionSize(GridRowHeight);
            const int count = dataRowCount(g.grid);
            for (int r = 0; r < count; ++r)
                if (rows->sectionSize(r) != GridRowHeight)
                    rows->resizeSection(r, GridRowHeight);
        }
        for (const auto &g : grids)
            g.grid->viewport()->update();
    }
    m_state.FONT_COLOR = colour;
}

// ---- colour commands --------------------------------------------------------------------

namespace {

// The colour commands of the Options page: the picker opens on the edit's colour; a
// "Select" puts the chosen colour into the edit. Returns the chosen colour, if any.
std::optional<quint32> pickSampleColour(TPemmo1 *w, QLineEdit *edit)
{
    w->state().WKCOLOR = fontColor(edit);
    quint32 colour = w->state().WKCOLOR;
    if (!w->pickColour(colour)) // clears CANCEL_FLG whatever the answer
        return std::nullopt;
    setFontColor(edit, colour);
    return colour;
}

} // namespace

void TPemmo1::Edit36Click()
{
    quillet::guarded(this, [this] { pickSampleColour(this, ui->Edit36); });
}

void TPemmo1::Edit37Click()
{
    quillet::guarded(this, [this] { pickSampleColour(this, ui->Edit37); });
}

void TPemmo1::Edit38Click()
{
    quillet::guarded(this, [this] { pickSampleColour(this, ui->Edit38); });
}

void TPemmo1::Edit39Click()
{
    quillet::guarded(this, [this] { pickSampleColour(this, ui->Edit39); });
}

void TPemmo1::Edit41Click()
{
    quillet::guarded(this, [this] {
        if (const std::optional<quint32> colour = pickSampleColour(this, ui->Edit41)) {
            const QList<QTableView *> grids = windowGrids(ui);
            GridUpdate update(grids);
            for (QTableView *g : grids) {
                setFill(g, *colour);
                styleHeader(g);
            }
        }
    });
}

void TPemmo1::Edit49Click()
{
    // The data cells outside the first column take the colour; the header row and the
    // first column keep theirs. GRID_FONT_COLOR follows only at the next options write.
    quillet::guarded(this, [this] {
        if (const std::optional<quint32> colour = pickSampleColour(this, ui->Edit49)) {
            const QList<QTableView *> grids = windowGrids(ui);
            GridUpdate update(grids);
            for (QTableView *g : grids) {
                cellColours(g)->inner = *colour;
                g->viewport()->update();
            }
        }
    });
}

void TPemmo1::MenuItem10Click()
{
    // The planner's grid background command opens on whatever WKCOLOR holds.
    quillet::guarded(this, [this] {
        quint32 colour = m_state.WKCOLOR;
        if (!pickColour(colour))
            return;
        setFontColor(ui->Edit41, colour);
        for (QTableView *g : windowGrids(ui)) {
            setFill(g, colour);
            styleHeader(g);
            g->viewport()->repaint();
        }
    });
}

// ---- wiring -------------------------------------------------------------------------------

void TPemmo1::connectStyles()
{
    hidePictureColumnsOfGrids();
    connect(ui->ListBox1, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { quillet::guarded(this, [this, item] { ListBox1ItemClick(item); }); });
    const std::pair<QLineEdit *, void (TPemmo1::*)()> commands[] = {
        {ui->Edit36, &TPemmo1::Edit36Click}, {ui->Edit37, &TPemmo1::Edit37Click},
        {ui->Edit38, &TPemmo1::Edit38Click}, {ui->Edit39, &TPemmo1::Edit39Click},
        {ui->Edit41, &TPemmo1::Edit41Click}, {ui->Edit49, &TPemmo1::Edit49Click},
    };
    for (const auto &[edit, handler] : commands) {
        new ClickFilter(edit, [this, handler = handler] { (this->*handler)(); });
    }
    for (QTableView *g : windowGrids(ui))
        cellColours(g);
    colourCalendarWeekends();
}
