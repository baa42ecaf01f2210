#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>

// The app's message box: a modal window with a title, one line of message and two buttons,
// either of which closes it. Make a new one per message; it deletes itself when closed.
//     auto *alert = new MobileAlert(this);
//     alert->setMessage("No Properties Match Search Criteria");
//     alert->show(this, true, "No Results");
class MobileAlert : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY messageChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
public:
    explicit MobileAlert(QObject *parent = nullptr);
    ~MobileAlert() override;

    QString message() const { return m_message; }
    void setMessage(const QString &message);
    QString title() const { return m_title; }

    // Opens over parent (a screen or any item inside one); modal whatever the flag says.
    void show(QQuickItem *parent, bool modal, const QString &title);
    Q_INVOKABLE void close();

    bool isOpen() const { return m_layer != nullptr; }
    // The box itself, in the popup layer's coordinates; nullptr once closed.
    QQuickItem *box() const { return m_box; }

signals:
    void messageChanged();
    void titleChanged();
    void closed();

private:
    void centre();

    QString m_message;
    QString m_title;
    QPointer<QQuickItem> m_parent;
    QPointer<QQuickItem> m_layer; // covers the app and takes every touch while open
    QPointer<QQuickItem> m_box;
    QPointer<QQuickItem> m_look; // the layer, until the box itself goes
};
