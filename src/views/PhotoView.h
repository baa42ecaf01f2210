#pragma once

#include "View.h"

#include <QAbstractListModel>
#include <QHash>
#include <QPointer>

class PhotoListModel;
class QNetworkReply;

// The building photos of the account shown (Model.photos), one picture per row, in a list that
// runs down the screen or across it by device state. The pictures load through the app's
// network access, each on its own: one that fails leaves an empty frame.
class PhotoView : public View
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractListModel *photos READ photos CONSTANT)
    // Tablets in portrait and phones in landscape: rows side by side.
    Q_PROPERTY(bool horizontal READ horizontal NOTIFY deviceStateChanged)
public:
    Q_INVOKABLE explicit PhotoView(QQuickItem *parent = nullptr);
    ~PhotoView() override;

    QAbstractListModel *photos() const;
    PhotoListModel *photosModel() const { return m_photos; }
    bool horizontal() const { return isTablet() != isLandscape(); }

    Q_INVOKABLE void goBack();

protected:
    void created() override { setTitle(QStringLiteral("Photos")); }
    void activated(bool returnedByPop) override;

private:
    void loadPicture(const QString &icon);

    PhotoListModel *m_photos;
    QHash<QString, QPointer<QNetworkReply>> m_loading;
};
