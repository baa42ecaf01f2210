#pragma once

#include "View.h"

#include <QAbstractListModel>
#include <QUrl>

class DeedListModel;

// The deeds of the account shown (Model.deeds), one row per deed with buttons that open its
// scanned deed and its recorded map. Rows are never selected; only the buttons react.
class DeedView : public View
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractListModel *deeds READ deeds CONSTANT)
public:
    Q_INVOKABLE explicit DeedView(QQuickItem *parent = nullptr);

    QAbstractListModel *deeds() const;
    DeedListModel *deedsModel() const { return m_deeds; }

    Q_INVOKABLE void goBack() { backToDetails(this); }
    Q_INVOKABLE void deedButton_clickHandler(int row);
    Q_INVOKABLE void mapButton_clickHandler(int row);

    // The deeds and photos screens go back by pushing a new details screen without a record,
    // which shows the rows of the account shown last.
    static void backToDetails(View *from);

protected:
    void created() override;

private:
    void followDeeds();
    void openDocument(const QString &docNum);

    DeedListModel *m_deeds;
};
