#pragma once

#include "richtext/rvfdialogcontrols.h"
#include "richtext/rvflistprops.h"

#include <QHash>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class RvfSampleView;

// "Свойства списка": the levels of one list style (marker, number format, picture, fonts, indents)
// with a preview in which a click on a paragraph selects its level.
class TfrmRVListCustom : public TfrmQELRVBase {
    Q_OBJECT
public:
    explicit TfrmRVListCustom(QWidget *parent = nullptr);

    enum KindPage { BulletKind = 0, NumberKind, PictureKind, OtherKind };

    QListWidget *lstLevels;
    QSpinBox *seCount;
    QComboBox *cmbNumbers;
    QStackedWidget *pcKind;
    QGroupBox *gbBullets;
    QList<QToolButton *> bulletSlots;
    QButtonGroup *bgSlots;
    QPushButton *btnBulletFont;
    QPushButton *btnBullet;
    RvColorCombo *cmbBulletColor;
    QLineEdit *edFormat;
    QPushButton *btnNumberFont;
    QComboBox *cmbLevel;
    QToolButton *btnInsert;
    QCheckBox *cbStart;
    QSpinBox *seStart;
    RvColorCombo *cmbNumberColor;
    QLabel *imgPicture;
    QPushButton *btnPicture;
    QGroupBox *gbMarkerPos;
    RvRadioGroup *rgMarkerAlign;
    QSpinBox *seMarkerIndent;
    QSpinBox *seLeftIndent;
    QSpinBox *seFirstIndent;
    RvfSampleView *rvPreview;
    QCheckBox *cbOneLevel;
    QPushButton *btnOk;
    QPushButton *btnCancel;

    void LoadListLevel(const RvListStyle &style);
    void StoreListStyle(RvListStyle &style) const;
    void ShowListLevel();
    void ShowLevelDetails();
    void UpdateListPreview();

    const RvListCustomState &state() const { return m_state; }
    // Selects a level as the level list does.
    void selectLevel(int level);
    // The insert button: the chosen level's placeholder at the caret of the format box, selected.
    void insertPlaceholder();
    void chooseSymbol();
    void choosePicture();

    // Hooks for hosts and tests. The symbol dialog: in and out code, font and charset (true = OK).
    std::function<bool(int &code, QString &font, int &charset)> symbolDialog;
    std::function<bool(QFont &font)> fontDialog;
    std::function<QString()> pictureFile; // empty = cancelled
    std::function<void(const QString &text, const QString &title)> errorBox;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void fillLevels();
    void showSlots();
    void levelEdited();
    RvListCustomState m_state;
    QHash<qint64, int> m_previewLevels; // preview item -> level
    bool m_loading = false;
};

// "Формат списка": six bullet and six numbering presets as thumbnails; the style being edited is
// shown in the last slot of its page.
class TfrmRVListProp : public TfrmQELRVBase {
    Q_OBJECT
public:
    explicit TfrmRVListProp(QWidget *parent = nullptr);

    static constexpr QSize ThumbnailSize{112, 84};

    QTabWidget *pc;
    std::array<QButtonGroup *, 2> rgSlots{};
    std::array<QList<QToolButton *>, 2> slotButtons;
    std::array<QPushButton *, 2> btnEdit{};
    QPushButton *btnReset;
    QPushButton *btnOk;
    QPushButton *btnCancel;

    void SelectListStyle(const RvListStyle &style);
    RvListStyle TakeChosenListStyle(const QString &name) const;
    // The dialog's copy of the gallery.
    const RvListGallery &gallery() const { return m_gallery; }
    int selectedSlot() const;
    void selectSlot(int page, int slot);

    void editSlot();
    void resetSlot();

    // Runs the level dialog on a style (true = OK); replaceable by hosts and tests.
    std::function<bool(RvListStyle &style)> customDialog;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void drawThumbnail(int page, int slot);
    void updateButtons();
    RvListGallery m_gallery;
};
