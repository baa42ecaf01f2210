#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class View;
class ViewContext;
class QVariantAnimation;

// A stack of screens under an action bar. A covered screen stays alive and keeps its state;
// it is hidden, not destroyed.
class ViewNavigator : public QQuickItem
{
    Q_OBJECT
    Q_MOC_INCLUDE("View.h")
    QML_ELEMENT
    QML_UNCREATABLE("Navigators are made by the app")
    Q_PROPERTY(View *activeView READ activeView NOTIFY activeViewChanged)
    Q_PROPERTY(int length READ length NOTIFY lengthChanged)
    Q_PROPERTY(QString firstView READ firstView NOTIFY firstViewChanged)
    Q_PROPERTY(qreal actionBarHeight READ actionBarHeight NOTIFY actionBarHeightChanged)
    Q_PROPERTY(QQuickItem *actionBar READ actionBar CONSTANT)
public:
    enum Transition
    {
        DefaultTransition,
        SlideRight
    };
    Q_ENUM(Transition)

    explicit ViewNavigator(QQuickItem *parent = nullptr);
    ~ViewNavigator() override;

    // Must be set before the first push; loads the action bar.
    void setContext(ViewContext *context);
    ViewContext *context() const { return m_context; }

    // Pushes a new screen of the named class; returns it (nullptr for an unknown name).
    Q_INVOKABLE View *pushView(const QString &className, const QVariantMap &handOver = {},
                               ViewNavigator::Transition transition = DefaultTransition);
    template <class T>
    T *pushView(const QVariantMap &handOver = {}, Transition transition = DefaultTransition)
    {
        return qobject_cast<T *>(
            pushView(QString::fromLatin1(T::staticMetaObject.className()), handOver, transition));
    }
    // Pops the active screen; never the last one.
    Q_INVOKABLE void popView();

    View *activeView() const;
    int length() const { return int(m_stack.size()); }
    QList<View *> views() const;

    // The first screen's class: pushed at once when the stack is empty.
    void setFirstView(const QString &className, const QVariantMap &handOver = {});
    QString firstView() const { return m_firstView; }
    // Whether the active screen is of the first screen's class, wherever it stands.
    bool activeViewIsFirstViewClass() const;

    qreal actionBarHeight() const;
    QQuickItem *actionBar() const { return m_actionBar; }
    Transition lastTransition() const { return m_lastTransition; }

signals:
    void activeViewChanged();
    void lengthChanged();
    void firstViewChanged();
    void actionBarHeightChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void layoutViews();
    void showInActionBar(View *view);
    void takeOutOfActionBar(View *view);
    void updateActionBar();
    void animateIn(View *view, Transition transition, bool backwards);

    ViewContext *m_context = nullptr;
    QList<QPointer<View>> m_stack;
    QString m_firstView;
    QPointer<QQuickItem> m_actionBar;
    QPointer<QQuickItem> m_navigationArea;
    QPointer<QQuickItem> m_actionArea;
    QPointer<QVariantAnimation> m_animation;
    Transition m_lastTransition = DefaultTransition;
};
