/*
 * Lets the user try tune values on sliders and puts each finished change into the history as one
 * step. Slider moves write to m_trying, which shown() lays over the history's state for the
 * picture; commit() pushes the difference, and sync() copies the history's values back into
 * m_trying and the sliders. Each row ties a slider, figure and reset button to one field of
 * TuneValues through a member pointer, so the same code serves all of them.
 */
#include "image_editor/ui/tune_editor.h"

#include <cmath>

#include <QGridLayout>
#include <QLabel>
#include <QSlider>

#include "image_editor/core/edit_document.h"
#include "image_editor/core/operations.h"
#include "image_editor/ui/editor_button.h"
#include "image_editor/ui/tune_slider.h"

namespace image_editor {

TuneEditor::TuneEditor(EditorSession& session)
    : SubEditorScreen(session), m_rows{{{QStringLiteral("Brightness"), &TuneValues::brightness},
                                        {QStringLiteral("Contrast"), &TuneValues::contrast},
                                        {QStringLiteral("Saturation"), &TuneValues::saturation},
                                        {QStringLiteral("Exposure"), &TuneValues::exposure},
                                        {QStringLiteral("Warmth"), &TuneValues::warmth}}},
      m_trying(session.document.state().tune)
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("tunePanel"));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(24, 8, 24, 8);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(2);
    // Two groups side by side keep the stage tall; a row is name, slider, figure, reset.
    constexpr int kPerColumn = 3;
    for (int i = 0; i < int(m_rows.size()); ++i) {
        Row& row = m_rows[i];
        const int line = i % kPerColumn;
        const int column = (i / kPerColumn) * 5;
        auto* name = new QLabel(row.name);
        name->setProperty("norvoText", QStringLiteral("labelLarge"));
        row.slider = new TuneSlider;
        row.slider->setObjectName(row.name);
        row.slider->setAccessibleName(row.name);
        row.slider->setRange(-kSteps, kSteps);
        row.slider->setPageStep(10);
        row.slider->setMinimumWidth(160);
        row.figure = new QLabel;
        row.figure->setProperty("norvoText", QStringLiteral("labelMedium"));
        row.figure->setMinimumWidth(36);
        row.figure->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row.reset = new EditorButton(EditorButton::Form::symbol, QStringLiteral("restart_alt"),
                                     QStringLiteral("Reset ") + row.name.toLower());
        grid->addWidget(name, line, column);
        grid->addWidget(row.slider, line, column + 1);
        grid->addWidget(row.figure, line, column + 2);
        grid->addWidget(row.reset, line, column + 3);
        connect(row.slider, &QSlider::valueChanged, this,
                [this, i](int position) { moved(m_rows[i], position); });
        // Keys and clicks on the groove change the value without a press and
        // release: their change is a step of its own, like a release.
        connect(row.slider, &QSlider::sliderReleased, this, &TuneEditor::commit);
        connect(row.slider, &QSlider::actionTriggered, this, [this, i](int action) {
            // Qt emits actionTriggered before the slider's value changes, so the commit is queued
            // to run after moved() has stored the new value. Drags are left out, as they commit on
            // release.
            if (action != QAbstractSlider::SliderMove && !m_rows[i].slider->isSliderDown())
                QMetaObject::invokeMethod(this, &TuneEditor::commit, Qt::QueuedConnection);
        });
        connect(row.reset, &QAbstractButton::clicked, this, [this, i] {
            // Only the tried value is set here; the slider itself follows when sync() runs.
            m_trying.*(m_rows[i].value) = 0;
            commit();
        });
    }
    // Columns 1 and 6 hold the sliders and share the spare width; column 4 is the gap between the
    // groups.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(6, 1);
    grid->setColumnMinimumWidth(4, 24);
    setControls(panel);
    sync();
}

QSlider* TuneEditor::slider(const QString& name) const
{
    for (const Row& row : m_rows) {
        if (row.name == name)
            return row.slider;
    }
    // The name must match a row exactly, including case; otherwise the result is null.
    return nullptr;
}

EditState TuneEditor::shown(const EditState& state) const
{
    EditState shown = state;
    shown.tune = m_trying;
    return shown;
}

void TuneEditor::moved(Row& row, int position)
{
    const double value = double(position) / kSteps;
    // Nothing is redrawn when the position gives the value already being tried.
    if (m_trying.*(row.value) == value)
        return;
    m_trying.*(row.value) = value;
    showFigures();
    m_session.refresh();
}

void TuneEditor::commit()
{
    const TuneValues before = m_session.document.state().tune;
    // With nothing to push, the controls are still set again from the history, so slider and
    // figure agree with it.
    if (before == m_trying) {
        sync();
        return;
    }
    m_session.document.history().push(std::make_unique<SetTune>(before, m_trying));
}

void TuneEditor::sync()
{
    m_trying = m_session.document.state().tune;
    for (Row& row : m_rows) {
        // Without the blocker, setValue() would emit valueChanged and moved() would overwrite the
        // exact value with the slider's rounded one and refresh the picture.
        const QSignalBlocker quiet(row.slider);
        // Rounded, not cut: with 100 steps, 0.29 * 100 comes out just under 29 and would be cut to
        // 28.
        row.slider->setValue(int(std::lround(m_trying.*(row.value) * kSteps)));
    }
    showFigures();
}

void TuneEditor::showFigures()
{
    for (Row& row : m_rows) {
        const int figure = int(std::lround(m_trying.*(row.value) * kSteps));
        row.figure->setText(figure > 0 ? QStringLiteral("+%1").arg(figure)
                                       : QString::number(figure));
        // Reset also stays on while the history holds a value other than 0, for example when the
        // slider is dragged to 0 but not yet released.
        row.reset->setEnabled(figure != 0 || m_session.document.state().tune.*(row.value) != 0);
    }
}

} // namespace image_editor
