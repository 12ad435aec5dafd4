#pragma once

#include <optional>
#include <tuple>

#include <QListView>
#include <QString>

class QTimer;

namespace norvo {

class FileRowDelegate;
class FilesModel;

/**
 * @brief The Files rows' list: every row as wide as the widest name needs, at
 * least as wide as the view, and a press on a row read as a tap or, held, a
 * long press.
 */
class RowsList : public QListView
{
    Q_OBJECT
public:
    static constexpr int kLongPressMs = 500;

    explicit RowsList(FilesModel* model, QWidget* parent = nullptr);

    // The width rows are laid out at (0 before anything is measured).
    int rowsWidth() const { return m_rowsWidth; }
    // Measures the model's names again unless the rows of `folder` are those
    // measured last, and lays the rows out at the widest.
    void fitRows(const QString& folder);

    // The row a drag hovers (a folder that will take it), or -1; the whole
    // list is the target when `wholeList` is set.
    int dropRow() const { return m_dropRow; }
    bool dropOnList() const { return m_dropOnList; }
    // The paths a drag that starts on `row` carries: the ticked rows when
    // that row is ticked, else the row alone.
    QStringList dragPaths(int row) const;

Q_SIGNALS:
    // A press and release on the same row without a long press between.
    void tapped(int row, bool onTickBox);
    void longPressed(int row);
    // Files dropped on a folder row (`row`), or on the list (-1) for the open folder.
    void filesDropped(QStringList paths, int row, Qt::KeyboardModifiers modifiers,
                      bool fromThisApp);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void relayout();
    void dragRow(int row);
    void showDropTarget(int row, bool wholeList);
    // The folder row under `at`, or -1 when the drop goes to the open folder.
    int folderRowAt(QPoint at) const;

    FilesModel* m_model;
    FileRowDelegate* m_delegate;
    int m_rowsWidth = 0;
    std::optional<std::tuple<QString, qsizetype, QString>> m_rowsWidthKey;

    // A press on a row: which row, whether on its tick box, and whether a
    // long press took it.
    int m_pressRow = -1;
    bool m_pressOnTick = false;
    bool m_longPressed = false;
    QPoint m_pressAt;
    QTimer* m_longPress;
    int m_dropRow = -1;
    bool m_dropOnList = false;
};

} // namespace norvo
