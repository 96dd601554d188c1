#pragma once

#include "platform/forms/DrawingSurface.h"
#include "platform/forms/Picture.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVector>
#include <QWidget>
#include <cstdint>
#include <functional>

class ctlButton;
class PreviewBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QScrollBar;

// The button style page: lists the theme files (*.qdl) of a folder, shows every
// style of the chosen file as a live preview (normal, hover and pressed face
// stacked, the one in front is seen) and gives the style pressed with the left
// button to every selected button through SetSkin.
//
// Places and sizes are in twips. The handlers are public: Qt's events call them
// and tests call them directly.
class shtStyles : public QWidget {
    Q_OBJECT
public:
    // The designer's selection, in its order; called whenever the page needs it.
    using SelectedControls = std::function<QList<ctlButton*>()>;

    static const QString kProgramTitle;
    // Settings kept in the per-user store.
    static const QString kStylesApplication;
    static const QString kStylesSection;
    static const QString kStylesKey;
    static const QString kProgramSection;
    static const QString kProgramKey;

    // Design sizes, twips.
    static constexpr int kPageWidth = 7020;
    static constexpr int kPageHeight = 5580;
    static constexpr int kViewportHeight = 3135;
    static constexpr int kGap = 50;
    static constexpr int kStylesPerRow = 4;
    static constexpr int kScrollStep = 100;

    // programFolder is the executable's folder; empty means the running program's.
    explicit shtStyles(SelectedControls selectedControls, const QString& programFolder = QString(),
                       QWidget* parent = nullptr);
    ~shtStyles() override;

    // Handlers.
    void Initialize();
    void Timer1_Timer();
    void File1_Click();
    void Text1_KeyUp();
    void VScroll1_Change();
    // face 1, 2 or 3 (State1, State2, State3); button as platform::mouseButtonCode gives it.
    void State_MouseDown(int face, int index, int button);
    void State_MouseMove(int face, int index);
    void State_MouseUp(int face, int index);

    // The designer's selection changed: the page follows it on the next tick of
    // Timer1, as when it was opened.
    void selectionChanged();

    // The file list: its folder and the selected file name (empty when none).
    QString file1Folder() const { return file1Folder_; }
    QString selectedFileName() const;
    // Shows the theme files of folder; a folder that does not exist, or an empty
    // text, leaves the list as it was and gives false.
    bool setFile1Folder(const QString& folder);

    // Controls, reached by name.
    QLabel* Label2 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLabel* Label1 = nullptr;
    QListWidget* File1 = nullptr;
    QLabel* Label6 = nullptr;
    QWidget* Picture3 = nullptr; // the viewport
    QWidget* Picture2 = nullptr; // the canvas inside it
    QScrollBar* VScroll1 = nullptr;
    QTimer Timer1;
    platform::DrawingSurface Picture1; // scratch surface for one preview

    // The three control arrays of preview boxes, indexed by style.
    const QVector<PreviewBox*>& State1() const { return state1_; }
    const QVector<PreviewBox*>& State2() const { return state2_; }
    const QVector<PreviewBox*>& State3() const { return state3_; }

    // The canvas's place in the viewport (its top follows the scroll bar), twips.
    QRect canvasPlaceTwips() const { return canvasPlace_; }

    // Page state.
    int PreviewWidth = 0;
    int PreviewHeight = 0;
    int PreviewCornerWidth = 0;
    int PreviewCornerHeight = 0;
    // Full path of the theme file loaded last.
    QString LastThemeFile;
    int HoverIndex = 0;
    QVector<platform::Picture> ThemePictures;

    // The page's background colour (0x00BBGGRR or a system colour reference).
    static constexpr uint32_t kBackColor = 0x8000000Fu;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A change of language names the labels anew.
    void changeEvent(QEvent* event) override;

private:
    void createControls();
    QLabel* makeLabel(const QString& text, const QRect& twips);
    void setCanvasPlace(const QRect& twips);
    void setCanvasHeight(int twips, int scrollMaximum);
    void selectFileEntry(int row);
    QString selectedFilePath() const;
    int completeStyleCount() const;
    void BuildPreviews();
    void clearPreviewArrays();
    void addStyleBoxes(int k);
    void placeNewStyle(int k);
    void DrawPreview(int n, PreviewBox* box);
    void applyStyle(int k);
    void scrollToStyle(int t);
    void bringToFront(const QVector<PreviewBox*>& array, int index);
    PreviewBox* makeBox(int face, int index);
    PreviewBox* takeSpareBox(int face, int index);

    SelectedControls selectedControls_;
    QString programFolder_;
    QString file1Folder_;
    QString loadingThemeFile_;
    QRect canvasPlace_;
    QVector<PreviewBox*> state1_;
    QVector<PreviewBox*> state2_;
    QVector<PreviewBox*> state3_;
    QVector<PreviewBox*> spareBoxes_[3]; // hidden boxes of faces 1, 2 and 3, for reuse
};
