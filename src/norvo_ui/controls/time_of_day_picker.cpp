/*
 * Shows a time of day on a 12-hour face and lets arrows and two half-day buttons change it, while
 * the time itself is kept on the 24-hour clock in one field. A click works out a new time and
 * hands it to setTime(), which stores it, redraws the face through show12Hour() and then emits the
 * change signal. The coroutine at the end puts the picker in a dialog and turns the dialog's
 * answer into an optional time.
 */
#include "norvo_ui/controls/time_of_day_picker.h"

#include <memory>

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "norvo_ui/dialogs/modal_route.h"
#include "norvo_ui/dialogs/norvo_dialogs.h"
#include "norvo_ui/theme/icon_font.h"
#include "norvo_ui/theme/theme_controller.h"

namespace norvo {

namespace {

constexpr int kArrowIcon = 28;
constexpr int kDigitWidth = 72;

} // namespace

// Seconds are dropped from the start, and an invalid time becomes 00:00, so the picker holds a
// valid whole minute from here on.
TimeOfDayPicker::TimeOfDayPicker(QTime initial, QWidget* parent)
    : QWidget(parent), m_time(initial.isValid() ? QTime(initial.hour(), initial.minute()) : QTime(0, 0))
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(0);

    auto digits = [this](const QString& name) {
        auto* label = new QLabel(this);
        label->setAlignment(Qt::AlignCenter);
        label->setProperty("norvoText", QStringLiteral("displaySmall"));
        label->setAccessibleName(name);
        label->setMinimumWidth(kDigitWidth);
        return label;
    };
    m_hour = digits(tr("Hour"));
    m_minute = digits(tr("Minute"));
    auto* colon = new QLabel(QStringLiteral(":"), this);
    colon->setProperty("norvoText", QStringLiteral("displaySmall"));
    colon->setAlignment(Qt::AlignCenter);

    grid->addWidget(arrow(QStringLiteral("keyboard_arrow_up"), tr("Hour up"), 1, 0), 0, 0, Qt::AlignHCenter);
    grid->addWidget(m_hour, 1, 0);
    grid->addWidget(arrow(QStringLiteral("keyboard_arrow_down"), tr("Hour down"), -1, 0), 2, 0, Qt::AlignHCenter);
    grid->addWidget(colon, 1, 1);
    grid->addWidget(arrow(QStringLiteral("keyboard_arrow_up"), tr("Minute up"), 0, 1), 0, 2, Qt::AlignHCenter);
    grid->addWidget(m_minute, 1, 2);
    grid->addWidget(arrow(QStringLiteral("keyboard_arrow_down"), tr("Minute down"), 0, -1), 2, 2, Qt::AlignHCenter);

    auto* halves = new QVBoxLayout;
    halves->setSpacing(8);
    m_am = half(tr("AM"), false);
    m_pm = half(tr("PM"), true);
    halves->addWidget(m_am);
    halves->addWidget(m_pm);
    grid->addLayout(halves, 1, 3);
    grid->setColumnMinimumWidth(3, 64);

    if (auto* controller = ThemeController::active())
        connect(controller, &ThemeController::changed, this, &TimeOfDayPicker::applyTheme);
    // Must come after both labels and both half-day buttons exist, since it writes to all four.
    show12Hour();
    applyTheme();
}

QToolButton* TimeOfDayPicker::arrow(const QString& icon, const QString& tooltip, int hours, int minutes)
{
    auto* button = new QToolButton(this);
    // applyTheme() finds the arrows by this property and draws their icons from it; the AM and PM
    // buttons lack it and are passed over.
    button->setProperty("norvoIcon", icon);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    // Holding an arrow runs through the values, so 59 minutes are one press away.
    button->setAutoRepeat(true);
    button->setIconSize(QSize(kArrowIcon, kArrowIcon));
    button->setFixedSize(48, 40);
    connect(button, &QToolButton::clicked, this, [this, hours, minutes] { step(hours, minutes); });
    return button;
}

QToolButton* TimeOfDayPicker::half(const QString& label, bool afternoon)
{
    auto* button = new QToolButton(this);
    button->setText(label);
    button->setAccessibleName(label);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setFixedSize(64, 36);
    connect(button, &QToolButton::clicked, this, [this, afternoon] {
        // The click has already toggled the button's tick, so the half in force is read from the
        // time and not from the button.
        const bool isAfternoon = m_time.hour() >= 12;
        if (isAfternoon != afternoon)
            setTime(m_time.addSecs(afternoon ? 12 * 3600 : -12 * 3600));
        else
            show12Hour(); // a second tap must not untick the half in force
    });
    return button;
}

void TimeOfDayPicker::setTime(QTime time)
{
    if (!time.isValid())
        return;
    // Cut to whole minutes before comparing, so a time that differs only in its seconds counts as
    // no change and emits nothing.
    const QTime whole(time.hour(), time.minute());
    if (whole == m_time)
        return;
    // Stored before the signal goes out, so a listener that calls time() gets the new value.
    m_time = whole;
    show12Hour();
    Q_EMIT timeChanged(m_time);
}

void TimeOfDayPicker::step(int hours, int minutes)
{
    // Each column turns on its own, as a clock's setter does: the minutes
    // wrap without moving the hour, the hour wraps without changing the half.
    const int half = m_time.hour() >= 12 ? 12 : 0;
    // Works on the hour within its half, 0 to 11. The added 12 is there because % keeps the sign
    // in C++: from 00:00 one step down gives -1, then 11, so 11 AM. From 23:00 one step up gives
    // 12 % 12 = 0, plus the half's 12, so noon.
    const int hour = half + ((m_time.hour() - half + hours) % 12 + 12) % 12;
    // Same wrap for minutes: 0 less 1 becomes 59, and 59 plus 1 becomes 0.
    const int minute = ((m_time.minute() + minutes) % 60 + 60) % 60;
    setTime(QTime(hour, minute));
}

void TimeOfDayPicker::show12Hour()
{
    // Hours 0 and 12 both read as 12, while 13 reads as 1.
    const int twelve = m_time.hour() % 12 == 0 ? 12 : m_time.hour() % 12;
    m_hour->setText(QString::number(twelve));
    m_minute->setText(QStringLiteral("%1").arg(m_time.minute(), 2, 10, QLatin1Char('0')));
    m_am->setChecked(m_time.hour() < 12);
    m_pm->setChecked(m_time.hour() >= 12);
    // The half-day buttons are coloured by their tick, so this has to follow the two setChecked()
    // calls.
    applyTheme();
}

void TimeOfDayPicker::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyTheme();
}

void TimeOfDayPicker::applyTheme()
{
    const ColorScheme& scheme = ThemeController::current().scheme;
    for (auto* button : findChildren<QToolButton*>()) {
        const QString icon = button->property("norvoIcon").toString();
        if (!icon.isEmpty())
            button->setIcon(IconFont::icon(icon, scheme.onSurfaceVariant, kArrowIcon));
    }
    // The colours are written into the style sheet as fixed values, so it is rebuilt on each
    // change of tick or theme.
    for (QToolButton* button : {m_am, m_pm}) {
        const bool on = button->isChecked();
        button->setStyleSheet(QStringLiteral("QToolButton { border-radius: 18px; font-weight: 600; "
                                             "color: %1; background-color: %2; border: 1px solid %3; }")
                                  .arg(on ? scheme.onPrimaryContainer.name() : scheme.onSurfaceVariant.name(),
                                       on ? scheme.primaryContainer.name() : QStringLiteral("transparent"),
                                       on ? scheme.primaryContainer.name() : scheme.outlineVariant.name()));
    }
}

QCoro::Task<std::optional<QTime>> pickTimeOfDay(QWidget* context, QTime initial)
{
    // The picker is made by the dialog; OK reads it through this guard.
    auto picker = std::make_shared<QPointer<TimeOfDayPicker>>();
    NorvoDialogOptions options;
    options.icon = QStringLiteral("schedule");
    options.title = QObject::tr("Time");
    // Both lambdas hold the same shared guard, so the picker stored when this one runs is the one
    // OK reads later.
    options.content = [picker, initial] {
        auto* made = new TimeOfDayPicker(initial);
        *picker = made;
        auto* holder = new QWidget;
        auto* row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        row->addStretch(1);
        // Adding it to the holder's layout makes the holder its parent, which then deletes it.
        row->addWidget(made);
        row->addStretch(1);
        return holder;
    };
    options.actions = {
        {QObject::tr("Cancel"), NorvoDialogButton::Look::text, {}, {}},
        {QObject::tr("OK"), NorvoDialogButton::Look::filled, {}, [picker] {
             // The guard is null before the picker is made and after it is destroyed; OK then does
             // nothing.
             if (TimeOfDayPicker* p = *picker)
                 closeNorvoRoute(p, p->time());
         }},
    };
    auto asking = norvoDialog(context, std::move(options));
    const QVariant answer = co_await std::move(asking);
    // Only a QTime counts as a pick; any other answer, such as an empty one, ends as no time.
    if (!answer.isValid() || answer.typeId() != QMetaType::QTime)
        co_return std::nullopt;
    co_return answer.toTime();
}

} // namespace norvo
