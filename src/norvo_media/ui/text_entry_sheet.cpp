/*
 * Builds the bottom sheet where a text for a picture is typed and styled, and returns the result
 * through a coroutine. askForText creates a shared optional answer and waits for the sheet's route
 * to close; the sheet writes the answer first and then closes the route with a value. Closing
 * without a value means there is no choice, so that order must be kept. The colour, box and size
 * controls each store their state in a member and call refresh, which rebuilds the preview from
 * those members. The typed text itself lives only in the field.
 */
#include "norvo_media/ui/text_entry_sheet.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTextEdit>
#include <QVBoxLayout>

#include "norvo_media/ui/private/text_entry_parts.h"
#include "norvo_ui/controls/norvo_emoji.h"
#include "norvo_ui/controls/norvo_symbol.h"
#include "norvo_ui/dialogs/modal_route.h"
#include "norvo_ui/dialogs/norvo_sheets.h"
#include "norvo_ui/dialogs/surface_scroll.h"
#include "norvo_ui/theme/icon_font.h"
#include "norvo_ui/theme/theme_controller.h"

namespace norvo {

using text_entry::Fill;
using text_entry::Swatch;
using text_entry::Switch;
using text_entry::WrapRow;

namespace {

// A constexpr table cannot hold a QString, so the name is a plain literal that goes through tr
// when the swatch is built.
struct Offered
{
    QRgb rgb;
    const char* name;
};

// QColor::fromRgb ignores the alpha byte, so these swatches are opaque. A translucent start colour
// therefore matches none of them in refresh, even with equal red, green and blue.
constexpr std::array<Offered, 9> kColours{{
    {0xFFFFFFFF, "White"},
    {0xFF000000, "Black"},
    {0xFFE53935, "Red"},
    {0xFFFB8C00, "Orange"},
    {0xFFFDD835, "Yellow"},
    {0xFF43A047, "Green"},
    {0xFF1E88E5, "Blue"},
    {0xFF8E24AA, "Purple"},
    {0xFFEC407A, "Pink"},
}};

// The panel behind the preview: grey 800, dark enough for white letters and
// light enough that black ones still show.
constexpr QRgb kPreviewPanel = 0xFF424242;
// The slider works in hundredths; the answer keeps the size as a factor.
constexpr int kSliderScale = 100;
// With the scale above, the slider runs from 50 to 300.
constexpr double kSmallest = 0.5;
constexpr double kLargest = 3;
// The preview stays readable inside the sheet whatever the size: only the
// answer carries sizes beyond these.
constexpr double kPreviewSmallest = 0.7;
// With a title size of 22, size 3 is previewed at 22 * 1.6 = 35 pixels and size 0.5 at 22 * 0.7 =
// 15.
constexpr double kPreviewLargest = 1.6;
// Used when the theme gives no positive title size, since a pixel size must be above zero.
constexpr int kFallbackTitleSize = 22;
constexpr int kMaxLines = 5;

/**
 * @brief The text entry sheet's content: title, live preview, colours, box
 * switch, size slider and buttons; it closes its route with the answer.
 */
class TextEntrySheet : public QWidget
{
public:
    // The start values go into the members before any control is built, because the switch and the
    // slider take their first state from them.
    TextEntrySheet(std::optional<TextChoice> start,
                   std::shared_ptr<std::optional<TextChoice>> answer)
        : m_changing(start.has_value()), m_answer(std::move(answer))
    {
        setObjectName(QStringLiteral("textEntrySheet"));
        if (start) {
            m_color = start->color;
            m_boxed = start->boxed;
            m_size = start->size;
        }

        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 12, 16, 16);
        column->setSpacing(12);

        auto* title =
            new QLabel(m_changing ? tr("Change the text") : tr("Add text"), this);
        title->setObjectName(QStringLiteral("textEntryTitle"));
        title->setProperty("norvoText", QStringLiteral("titleLarge"));
        column->addWidget(title);

        m_panel = new Fill(QColor::fromRgb(kPreviewPanel), 12, this);
        m_panel->setObjectName(QStringLiteral("textEntryPreview"));
        auto* panelLayout = new QVBoxLayout(m_panel);
        panelLayout->setContentsMargins(12, 12, 12, 12);
        m_box = new Fill(Qt::transparent, 8, m_panel);
        m_box->setObjectName(QStringLiteral("textEntryBox"));
        auto* boxLayout = new QVBoxLayout(m_box);
        boxLayout->setContentsMargins(8, 4, 8, 4);
        m_field = new QTextEdit(m_box);
        m_field->setObjectName(QStringLiteral("textEntryField"));
        // Pasted text loses its formatting, since the answer holds plain text with one look for
        // all of it.
        m_field->setAcceptRichText(false);
        m_field->setFrameShape(QFrame::NoFrame);
        m_field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_field->setLineWrapMode(QTextEdit::WidgetWidth);
        m_field->setPlaceholderText(tr("Type here"));
        // Tab moves on to the next control instead of typing a tab character.
        m_field->setTabChangesFocus(true);
        m_field->document()->setDocumentMargin(2);
        // Set as the document's default, the centring also holds for paragraphs typed later.
        QTextOption centred = m_field->document()->defaultTextOption();
        centred.setAlignment(Qt::AlignHCenter);
        m_field->document()->setDefaultTextOption(centred);
        if (start)
            m_field->setPlainText(start->text);
        NorvoEmoji::attach(m_field);
        boxLayout->addWidget(m_field);
        panelLayout->addWidget(m_box);
        // The preview is as tall as its lines: room the sheet has to spare
        // stays below the buttons.
        m_panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        column->addWidget(m_panel);

        auto* swatches = new WrapRow(8, this);
        swatches->setObjectName(QStringLiteral("textEntrySwatches"));
        for (const Offered& offered : kColours) {
            auto* swatch = new Swatch(QColor::fromRgb(offered.rgb), tr(offered.name));
            // The click only records the colour. refresh then sets the checked state of every
            // swatch from m_color, so clicking the chosen one again does not clear it.
            connect(swatch, &Swatch::clicked, this, [this, swatch] {
                m_color = swatch->colour();
                refresh();
            });
            swatches->add(swatch);
            m_swatches.append(swatch);
        }
        column->addWidget(swatches);

        auto* boxRow = new QHBoxLayout;
        auto* boxLabel = new QLabel(tr("On a box of that colour"), this);
        boxLabel->setProperty("norvoText", QStringLiteral("bodyLarge"));
        m_boxSwitch = new Switch(boxLabel->text(), this);
        // Set before the signal is connected, so that building the sheet does not call refresh
        // while other parts are still missing.
        m_boxSwitch->setChecked(m_boxed);
        connect(m_boxSwitch, &Switch::toggled, this, [this](bool on) {
            m_boxed = on;
            refresh();
        });
        boxLabel->setBuddy(m_boxSwitch);
        boxRow->addWidget(boxLabel, 1);
        boxRow->addWidget(m_boxSwitch);
        column->addLayout(boxRow);

        auto* sizeRow = new QHBoxLayout;
        sizeRow->setSpacing(12);
        sizeRow->addWidget(new NorvoSymbol(
            QStringLiteral("format_size"),
            [](const ColorScheme& s) { return s.onSurfaceVariant; }, 24, this));
        m_slider = new QSlider(Qt::Horizontal, this);
        m_slider->setObjectName(QStringLiteral("textEntrySize"));
        m_slider->setAccessibleName(tr("Size"));
        m_slider->setToolTip(tr("Size"));
        // The range has to come before the value: a new slider ends at 99 and would cut a value
        // such as 150.
        m_slider->setRange(int(kSmallest * kSliderScale), int(kLargest * kSliderScale));
        // Not connected yet, so a start size outside the range only puts the handle at the nearest
        // end. m_size keeps its own value, for example 3.4, and is answered unchanged unless the
        // slider is moved.
        m_slider->setValue(qRound(std::clamp(m_size, kSmallest, kLargest) * kSliderScale));
        connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
            // Slider value 125 becomes the factor 1.25.
            m_size = double(value) / kSliderScale;
            refresh();
        });
        sizeRow->addWidget(m_slider, 1);
        column->addLayout(sizeRow);

        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        if (m_changing) {
            auto* remove = textButton(tr("Remove"));
            remove->setIcon(IconFont::icon(QStringLiteral("delete"),
                                           ThemeController::current().scheme.primary, 18));
            connect(remove, &QPushButton::clicked, this, [this] {
                // Removal is an empty text; the rest of the look no longer matters.
                *m_answer = TextChoice{QString(), m_color, false, 1};
                closeNorvoRoute(this, true);
            });
            buttons->addWidget(remove);
        }
        buttons->addStretch(1);
        auto* cancel = textButton(tr("Cancel"));
        // No value is passed, which askForText reports as no choice; the shared answer stays
        // unset.
        connect(cancel, &QPushButton::clicked, this, [this] { closeNorvoRoute(this); });
        buttons->addWidget(cancel);
        auto* ok = new QPushButton(tr("OK"), this);
        ok->setProperty("norvoButton", QStringLiteral("filled"));
        ok->setMinimumSize(88, 48);
        ok->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        connect(ok, &QPushButton::clicked, this, [this] { done(); });
        buttons->addWidget(ok);
        column->addLayout(buttons);
        column->addStretch(1);

        // Connected after the start text was filled in and all controls exist, since each change
        // runs the whole of refresh.
        connect(m_field, &QTextEdit::textChanged, this, [this] { refresh(); });
        // The lines wrap anew when the sheet's width changes.
        connect(m_field->document()->documentLayout(),
                &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] { fitLines(); });
        refresh();
    }

    // askForText needs the field to make it the focus proxy of the scroll area.
    QTextEdit* field() const { return m_field; }

private:
    QPushButton* textButton(const QString& label)
    {
        auto* button = new QPushButton(label, this);
        button->setProperty("norvoButton", QStringLiteral("text"));
        return button;
    }

    // Trimming makes a text of blanks and line breaks count as empty, which decides in done
    // between cancelling, removing and answering.
    TextChoice current() const
    {
        return TextChoice{m_field->toPlainText().trimmed(), m_color, m_boxed, m_size};
    }

    void done()
    {
        const TextChoice choice = current();
        // Three spaces in a new sheet close it like Cancel. In a sheet that changes a text they go
        // on as an empty choice, which tells the caller to remove it.
        if (choice.text.isEmpty() && !m_changing) {
            closeNorvoRoute(this);
            return;
        }
        *m_answer = choice;
        closeNorvoRoute(this, true);
    }

    // Runs on every keystroke and control change, so the font and the style sheet are only applied
    // again when they differ from what the field has.
    void refresh()
    {
        const TextChoice choice = current();
        const QColor ink = choice.ink();
        // The box takes the picked colour itself, while the letters take the one ink() derives
        // from the whole choice.
        m_box->setColour(m_boxed ? m_color : QColor(Qt::transparent));

        QFont font = m_field->font();
        const int titleSize = ThemeController::current().text.titleLarge.pixelSize;
        const double base = titleSize > 0 ? titleSize : kFallbackTitleSize;
        // Only the preview is limited here; m_size stays as it is. A base of 22 at size 1.25 gives
        // 27.5, rounded to 28 pixels.
        font.setPixelSize(qRound(base * std::clamp(m_size, kPreviewSmallest, kPreviewLargest)));
        font.setWeight(QFont::DemiBold);
        if (font != m_field->font()) {
            m_field->setFont(font);
            // The document needs the same font as the widget: fitLines takes the line height from
            // the widget's font and the text height from the document's layout.
            m_field->document()->setDefaultFont(font);
        }
        if (ink != m_ink) {
            m_ink = ink;
            m_field->setStyleSheet(
                QStringLiteral("QTextEdit { background: transparent; border: none; color: %1; }")
                    .arg(ink.name(QColor::HexArgb)));
            // The hint is the ink at half strength; the cursor is drawn in the text colour.
            QPalette palette = m_field->palette();
            QColor hint = ink;
            hint.setAlphaF(0.5f);
            // A palette holds separate colours for each group. Setting just the active one would
            // let the hint change colour when the window loses focus.
            for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
                palette.setColor(group, QPalette::Text, ink);
                palette.setColor(group, QPalette::PlaceholderText, hint);
            }
            m_field->setPalette(palette);
        }
        fitLines();

        for (Swatch* swatch : std::as_const(m_swatches)) {
            // A colour from elsewhere (a changed text's own) marks no swatch.
            const bool chosen = swatch->colour().rgba() == m_color.rgba();
            swatch->setChecked(chosen);
            swatch->setAccessibleDescription(chosen ? tr("Selected") : QString());
        }
    }

    // One line when empty, growing with the text up to five, then scrolling.
    void fitLines()
    {
        const QFontMetricsF metrics(m_field->font());
        const qreal margin = 2 * m_field->document()->documentMargin();
        const qreal content = m_field->document()->documentLayout()->documentSize().height();
        // With a line spacing of 26 and margins of 4 in total, the limits are 30 and 134. Three
        // lines (82) are shown whole; eight lines (212) stop at 134 and scroll.
        const qreal shown = std::clamp(content, metrics.lineSpacing() + margin,
                                       kMaxLines * metrics.lineSpacing() + margin);
        const int frame = 2 * m_field->frameWidth();
        // Rounded up, so that a fraction of a pixel does not cut the last line.
        const int height = int(std::ceil(shown)) + frame;
        // Setting the height can lay the text out again and lead back here through
        // documentSizeChanged; this return ends that circle. The minimum is compared too, because
        // the field may have the right height by chance without being fixed to it.
        if (height == m_field->height() && m_field->minimumHeight() == height)
            return;
        m_field->setFixedHeight(height);
        // The sheet lies in a scroll area, which keeps its content's new
        // height to itself: tell the sheet around it to fit again.
        for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
            // Only the nearest scroll area is told. During the constructor the sheet has no parent
            // yet, so the loop ends without finding one.
            if (qobject_cast<QScrollArea*>(up)) {
                up->updateGeometry();
                break;
            }
        }
    }

    const bool m_changing;
    // Shared with the waiting coroutine, so the answer survives the sheet's own destruction.
    std::shared_ptr<std::optional<TextChoice>> m_answer;
    QColor m_color = Qt::white;
    bool m_boxed = false;
    // A factor, not limited to the slider's range when it comes from a start text.
    double m_size = 1;
    // The ink last applied. It begins as an invalid colour, so the first refresh sees a difference
    // and styles the field.
    QColor m_ink;

    Fill* m_panel = nullptr;
    Fill* m_box = nullptr;
    QTextEdit* m_field = nullptr;
    QList<Swatch*> m_swatches;
    Switch* m_boxSwitch = nullptr;
    QSlider* m_slider = nullptr;
};

} // namespace

QCoro::Task<std::optional<TextChoice>> askForText(QWidget* context, std::optional<TextChoice> start)
{
    // The coroutine keeps its own reference, because the sheet may already be gone when it goes on
    // after the wait.
    auto answer = std::make_shared<std::optional<TextChoice>>();
    auto build = [start, answer]() -> QWidget* {
        auto* sheet = new TextEntrySheet(start, answer);
        auto* scroll = new QScrollArea;
        setUpSurfaceScroll(scroll);
        scroll->setObjectName(QStringLiteral("textEntryScroll"));
        scroll->setWidget(sheet);
        // The text field takes the focus as soon as the sheet is up.
        scroll->setFocusProxy(sheet->field());
        return scroll;
    };
    QCoro::Task<QVariant> shown = norvoSheet(context, std::move(build));
    const QVariant closed = co_await std::move(shown);
    // Covers Cancel, OK on an empty new text and any other close that carries no value.
    if (!closed.isValid())
        co_return std::nullopt;
    // Set by now, since Remove and OK both write it before they close the route with true.
    co_return *answer;
}

} // namespace norvo
