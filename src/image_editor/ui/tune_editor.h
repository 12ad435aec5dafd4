#pragma once

#include <array>

#include "image_editor/ui/sub_editor_screen.h"

class QLabel;
class QSlider;

namespace image_editor {

class EditorButton;

/**
 * @brief Brightness, contrast, saturation, exposure and warmth: a slider
 * each, previewed while it moves, one step in the history when it is let go,
 * and a reset that puts it back to zero.
 */
class TuneEditor : public SubEditorScreen
{
    Q_OBJECT
public:
    // Slider positions run from -kSteps to kSteps for values -1 to 1.
    static constexpr int kSteps = 100;

    explicit TuneEditor(EditorSession& session);

    QString title() const override { return QStringLiteral("Tune"); }
    EditState shown(const EditState& state) const override;
    void sync() override;

    /** The slider of the named value ("Brightness", ...), for whoever drives it. */
    QSlider* slider(const QString& name) const;

private:
    struct Row
    {
        QString name;
        double TuneValues::*value;
        QSlider* slider = nullptr;
        QLabel* figure = nullptr;
        EditorButton* reset = nullptr;
    };

    void moved(Row& row, int position);
    void commit();
    void showFigures();

    std::array<Row, 5> m_rows;
    // What the sliders show: the history's values, or a slider being moved.
    TuneValues m_trying;
};

} // namespace image_editor
