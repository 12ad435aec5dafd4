/*
 * Wraps a panel in a card whose open flag comes from its owner or from the NorvoFolds store. A
 * header tap runs flip(), which changes the state and writes it to the store; setOpen() and a late
 * load change the state alone. All three go through takeState(), which keeps the panel in step
 * with m_state and emits openChanged().
 */
#include "norvo_ui/controls/norvo_fold_card.h"

#include <QPointer>
#include <QVBoxLayout>

#include "norvo_ui/controls/norvo_folds.h"
#include "norvo_ui/controls/norvo_panel.h"

namespace norvo {

NorvoFoldCard::NorvoFoldCard(const QString& foldKey, const QString& icon, const QString& title, QWidget* child,
                             std::optional<bool> open, QWidget* parent)
    : QWidget(parent)
    , m_key(foldKey)
    , m_input(open)
    , m_state(open ? *open : NorvoFolds::isOpen(foldKey))
    , m_panel(new NorvoPanel(icon, title, child))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_panel);
    m_panel->setOpen(m_state);
    connect(m_panel, &NorvoPanel::tapped, this, &NorvoFoldCard::flip);
    // Before the load, isOpen() knows only flags set in this run, so the stored one is adopted
    // later.
    if (!NorvoFolds::isLoaded())
        adoptStoredState();
}

QCoro::Task<void> NorvoFoldCard::adoptStoredState()
{
    // The card can be destroyed during the co_await; the QPointer then turns null, and the copied
    // key stays usable.
    QPointer<NorvoFoldCard> self(this);
    const QString key = m_key;
    co_await NorvoFolds::load();
    // The card may be gone, or its owner may have decided meanwhile.
    if (!self || self->m_input)
        co_return;
    const bool stored = NorvoFolds::isOpen(key);
    if (stored != self->m_state)
        self->takeState(stored);
}

void NorvoFoldCard::setOpen(std::optional<bool> open)
{
    const std::optional<bool> previous = m_input;
    m_input = open;
    // An owner that passes true again after the user folded the card leaves it folded, because the
    // input did not change.
    if (open && open != previous && *open != m_state)
        takeState(*open);
}

void NorvoFoldCard::setSummary(const QString& summary)
{
    m_panel->setSummary(summary);
}

void NorvoFoldCard::setAlert(bool alert)
{
    m_panel->setAlert(alert);
}

void NorvoFoldCard::flip()
{
    takeState(!m_state);
    // Fire and forget: the store's outcome never reaches the user.
    NorvoFolds::set(m_key, m_state);
}

void NorvoFoldCard::takeState(bool open)
{
    m_state = open;
    m_panel->setOpen(open);
    Q_EMIT openChanged(open);
}

} // namespace norvo
