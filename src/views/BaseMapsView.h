#pragma once

#include "View.h"

class Layer;
class ObservableList;

// The base maps screen: the base map or one aerial layer under the overlays. The aerial layers
// (ids containing "orthos") are listed in the spinner; each time the screen is put on the stage
// the newest imagery is asked whether it covers the map's extent, and the spinner picks it or
// the 2010 imagery.
class BaseMapsView : public View
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("ObservableList.h")
    // The aerial layers in map order.
    Q_PROPERTY(ObservableList *spinner READ spinner CONSTANT)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedIndexChanged)
    // iOS phones only: Android phones go back with their BACK key, tablets hold the screen in a
    // drop-down.
    Q_PROPERTY(bool backButtonShown READ backButtonShown NOTIFY deviceStateChanged)
public:
    enum class Source
    {
        BaseSwitch,
        AerialSwitch
    };

    Q_INVOKABLE explicit BaseMapsView(QQuickItem *parent = nullptr);
    ~BaseMapsView() override;

    ObservableList *spinner() const { return m_spinner; }
    int selectedIndex() const { return m_selectedIndex; }
    Layer *selectedLayer() const;
    bool backButtonShown() const;

    Q_INVOKABLE void baseSwitch_changeHandler(bool on);
    Q_INVOKABLE void aerialSwitch_changeHandler(bool on);
    Q_INVOKABLE void spinner_changeHandler(int index);
    Q_INVOKABLE void back_clickHandler();

    // Shows the selected aerial when the source is the aerial switch and it is on; hides every
    // other aerial.
    void toggleAerials(Source source);
    void countComplete(int count);

signals:
    void selectedIndexChanged();

protected:
    void created() override;
    void activated(bool returnedByPop) override;
    void deactivated() override;
    bool backKeyPressed() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillSpinner();
    void checkCoverage();
    void setSelectedIndex(int index);
    void setBaseMapVisible(bool visible);
    void applyOnNextFrame();
    void watchKeys(bool on);

    ObservableList *m_spinner;
    int m_selectedIndex = -1;
    QPointer<QObject> m_keyWindow;
};
