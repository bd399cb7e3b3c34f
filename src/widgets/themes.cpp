/*
 * Builds a theme from a compiled-in JSON colour description and a shared style-sheet template, and
 * installs it. load reads twelve required colours and derives three more from them. It turns these
 * into a QPalette and replaces every @key@ placeholder of the template, refusing the theme when a
 * colour is invalid, the name is empty or a placeholder is left. apply installs the Fusion-based
 * proxy style once, then sets the palette for the application and the sheet on the main window.
 */
#include "themes.h"

#include "contrast.h"

#include <QApplication>
#include <QColor>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProxyStyle>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

#include <mutex>

// Resources of a static library are registered by hand, once, from outside any namespace.
static void initThemeResources()
{
    // call_once registers the resources on the first load only, even when load runs from several
    // threads.
    static std::once_flag once;
    std::call_once(once, [] { Q_INIT_RESOURCE(themes); });
}

namespace themes {

namespace {

// Resource names in the order of the style list.
const char *const Files[Count] = {
    "air",          "amakrits",       "aquagraphite", "blend",          "copper",
    "coral-crystal", "coral-dark",    "dark",         "diamond",        "emerald-crystal",
    "emerald-dark", "blue",           "modern",       "modern-dark",    "goldengraphite",
    "ios",          "iosnative",      "jet",          "light",          "mac",
    "macblue",      "radiant",        "rubygraphite", "sterling",       "vapor",
    "transparent",  "slategrey",      "purple",       "green",          "black",
};

// The colours every description holds.
const char *const ColourKeys[] = {"window",    "base",      "alternateBase",   "text",
                                  "button",    "buttonText", "panel",          "panelText",
                                  "highlight", "highlightedText", "accent",    "border"};

QByteArray readResource(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Blends each channel linearly, where share 0 gives a and 1 gives b; for example, red 1.0 mixed
// with red 0.0 at share 0.45 gives 0.55. The result is always opaque.
QColor mix(const QColor &a, const QColor &b, double share)
{
    return QColor::fromRgbF(float(a.redF() * (1 - share) + b.redF() * share),
                            float(a.greenF() * (1 - share) + b.greenF() * share),
                            float(a.blueF() * (1 - share) + b.blueF() * share));
}

QPalette paletteOf(const QHash<QString, QColor> &c)
{
    // The constructor derives every role, shades included, from button and window; the explicit
    // settings after it override the roles the theme defines.
    QPalette p(c.value("button"), c.value("window"));
    const QColor text = c.value("text");
    p.setColor(QPalette::Window, c.value("window"));
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, c.value("base"));
    p.setColor(QPalette::AlternateBase, c.value("alternateBase"));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, c.value("button"));
    p.setColor(QPalette::ButtonText, c.value("buttonText"));
    p.setColor(QPalette::Highlight, c.value("highlight"));
    p.setColor(QPalette::HighlightedText, c.value("highlightedText"));
    p.setColor(QPalette::ToolTipBase, c.value("base"));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, mix(text, c.value("base"), 0.45));
    p.setColor(QPalette::Link, c.value("accent"));
    p.setColor(QPalette::LinkVisited, c.value("accent"));
    // Disabled text lies halfway between text and window, so it stays readable but faded on the
    // window background.
    const QColor disabled = mix(text, c.value("window"), 0.5);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    p.setColor(QPalette::Disabled, QPalette::Highlight, mix(c.value("highlight"), c.value("window"), 0.5));
    return p;
}

// Fusion with check boxes and radio buttons whose frame can be seen on every theme's
// fill: Fusion draws the frame in a shade of the window colour, which on dark themes is
// about the colour of the box itself.
class ThemeStyle : public QProxyStyle {
public:
    ThemeStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        // Fusion's indicator is drawn first, and a stronger frame is drawn over it only when its
        // own would be too faint against the box fill.
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        if (element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton)
            return;
        const QColor fill = option->palette.color(QPalette::Base);
        // The frame is estimated as the window colour darkened by a factor of 1.4, and its
        // contrast is judged against the Base colour that fills the box.
        const QColor frame = option->palette.color(QPalette::Window).darker(140);
        // A little over the minimum: Fusion lightens its frame, and a round frame's smoothed
        // edge is fainter than its colour.
        const double wanted = quillet::VisibleContrast + 0.5;
        if (quillet::contrastRatio(frame, fill) >= wanted)
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, element == PE_IndicatorRadioButton);
        painter->setPen(quillet::readableTint(frame, fill, wanted));
        painter->setBrush(Qt::NoBrush);
        // A one-pixel pen outline of drawRect covers width+1 pixels, hence the shrink by one at
        // right and bottom; the ellipse is inset a further half pixel so its stroke falls on pixel
        // centres.
        const QRect box = option->rect.adjusted(0, 0, -1, -1);
        if (element == PE_IndicatorRadioButton)
            painter->drawEllipse(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5));
        else
            painter->drawRect(box);
        painter->restore();
    }
};

QString cssColour(const QColor &c)
{
    return c.name(QColor::HexRgb);
}

} // namespace

std::optional<Theme> load(int index)
{
    // The range is checked first so that Files is never indexed outside its Count entries.
    if (index < 0 || index >= Count)
        return std::nullopt;
    initThemeResources();
    const QJsonDocument doc = QJsonDocument::fromJson(
        readResource(QStringLiteral(":/themes/%1.json").arg(QLatin1String(Files[index]))));
    const QString sheetTemplate = QString::fromUtf8(readResource(QStringLiteral(":/themes/theme.qss")));
    // A resource that cannot be read comes back empty, which gives no JSON object or an empty
    // template, so the theme is refused.
    if (!doc.isObject() || sheetTemplate.isEmpty())
        return std::nullopt;
    const QJsonObject o = doc.object();

    QHash<QString, QColor> colours;
    for (const char *key : ColourKeys) {
        // A missing or non-string key yields an empty string, which parses to an invalid colour
        // and rejects the whole theme.
        const QColor c = QColor::fromString(o.value(QLatin1String(key)).toString());
        if (!c.isValid())
            return std::nullopt;
        colours.insert(QLatin1String(key), c);
    }
    colours.insert(QStringLiteral("disabledText"),
                   mix(colours.value("buttonText"), colours.value("button"), 0.5));
    // Edges that must be seen: a tool button's on the tool bar, a scroll bar's handle on
    // its groove (a light theme's border colour is about its window colour).
    colours.insert(QStringLiteral("controlEdge"),
                   quillet::readableTint(colours.value("border"), colours.value("panel"), quillet::VisibleContrast));
    colours.insert(QStringLiteral("scrollHandle"),
                   quillet::readableTint(colours.value("border"), colours.value("window"), quillet::VisibleContrast));

    Theme theme;
    theme.name = o.value(QLatin1String("name")).toString();
    theme.palette = paletteOf(colours);
    QString sheet = sheetTemplate;
    for (auto it = colours.cbegin(); it != colours.cend(); ++it)
        sheet.replace(QLatin1Char('@') + it.key() + QLatin1Char('@'), cssColour(it.value()));
    // radius falls back to 4 when it is absent or not a number.
    sheet.replace(QStringLiteral("@radius@"), QString::number(o.value(QLatin1String("radius")).toInt(4)));
    // Any @word@ still in the sheet names a placeholder that no colour supplied, so the theme is
    // refused.
    static const QRegularExpression leftOver(QStringLiteral("@[A-Za-z]+@"));
    if (theme.name.isEmpty() || sheet.contains(leftOver))
        return std::nullopt;
    theme.styleSheet = sheet;
    return theme;
}

void apply(const Theme &theme, QWidget *mainWindow)
{
    // A new style is installed only when the current one is not already a ThemeStyle, so changing
    // themes keeps one style instance; QApplication takes ownership of it.
    if (!dynamic_cast<ThemeStyle *>(QApplication::style()))
        QApplication::setStyle(new ThemeStyle);
    QApplication::setPalette(theme.palette);
    // With a null main window the style and palette are still applied; only the sheet is skipped.
    if (mainWindow)
        mainWindow->setStyleSheet(theme.styleSheet);
}

} // namespace themes
