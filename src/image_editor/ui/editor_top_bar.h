#pragma once

#include <QWidget>

class QLabel;

namespace norvo {
class PopButton;
}

namespace image_editor {

class EditorButton;

/**
 * @brief The bar above the stage: close (or cancel a sub-editor), the
 * screen's title, the zoom, undo and redo, and the main answer (Done in the
 * main view, Apply in a sub-editor).
 */
class EditorTopBar : public QWidget
{
    Q_OBJECT
public:
    explicit EditorTopBar(QWidget* parent = nullptr);

    /** The main view's bar, or a sub-editor's with its title. */
    void showMain();
    void showSubEditor(const QString& title);
    void setHistory(bool canUndo, bool canRedo);
    /** The zoom in percent, or none while the picture is fitted. */
    void setZoom(int percent, bool fitted);
    /** Whether the buttons that change or finish the picture take presses. */
    void setEditable(bool editable);

    EditorButton* closeButton() const { return m_close; }
    EditorButton* undoButton() const { return m_undo; }
    EditorButton* redoButton() const { return m_redo; }
    norvo::PopButton* doneButton() const { return m_done; }
    EditorButton* zoomButton() const { return m_zoom; }

Q_SIGNALS:
    void closeRequested();
    void undoRequested();
    void redoRequested();
    void doneRequested();
    void zoomRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EditorButton* m_close;
    QLabel* m_title;
    EditorButton* m_zoom;
    EditorButton* m_undo;
    EditorButton* m_redo;
    norvo::PopButton* m_done;
    bool m_canUndo = false;
    bool m_canRedo = false;
    bool m_editable = true;
};

} // namespace image_editor
