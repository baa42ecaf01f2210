/*
 * Mirrors Model's deed list into a list model and opens the documents behind a row's two buttons.
 * followDeeds() copies the whole list at creation and after each deedsChanged; a click looks its
 * deed up by row and passes the document number to openDocument(), which builds the address and
 * opens the page.
 */
#include "DeedView.h"

#include "Deed.h"
#include "DeedListModel.h"
#include "Model.h"
#include "Platform.h"
#include "ServerAddresses.h"
#include "ViewNavigator.h"
#include "ViewRegistry.h"
#include "WebPageOpener.h"

TALVO_REGISTER_VIEW(DeedView)

DeedView::DeedView(QQuickItem *parent) : View(parent), m_deeds(new DeedListModel(this)) {}

QAbstractListModel *DeedView::deeds() const
{
    return m_deeds;
}

void DeedView::created()
{
    setTitle(QStringLiteral("Deeds"));
    connect(Model::getInstance(), &Model::deedsChanged, this, &DeedView::followDeeds);
    // The signal reports later changes only, so deeds already in Model are fetched here.
    followDeeds();
}

void DeedView::followDeeds()
{
    ObservableList *list = Model::getInstance()->deeds();
    // A null list empties the rows, so deeds of an earlier account do not linger.
    m_deeds->setDeeds(list ? list->values<std::shared_ptr<Deed>>()
                           : QList<std::shared_ptr<Deed>>());
}

void DeedView::deedButton_clickHandler(int row)
{
    // A row without a deed does nothing, and a deed without a number passes an empty string, which
    // openDocument() ignores.
    if (const std::shared_ptr<Deed> d = m_deeds->deed(row))
        openDocument(d->deedDocNum().value_or(QString()));
}

void DeedView::mapButton_clickHandler(int row)
{
    if (const std::shared_ptr<Deed> d = m_deeds->deed(row))
        openDocument(d->bomDocNum().value_or(QString()));
}

void DeedView::openDocument(const QString &docNum)
{
    // A second quick tap reaches a screen that the first one already covered.
    if (docNum.isEmpty() || !isActive())
        return;
    const QUrl url = ServerAddresses::deedDocument(platform()->settings, docNum);
    // Android opens deed documents in the system browser.
    WebPageOpener::open(this, {url.toString(QUrl::FullyEncoded), QStringLiteral("Deed"),
                               QStringLiteral("Deeds"), false, true});
}

void DeedView::backToDetails(View *from)
{
    Model *model = Model::getInstance();
    // On tablets the details screen is pushed on the left navigator, whichever navigator holds the
    // calling view.
    ViewNavigator *nav =
        model->tablet() == QLatin1String("TABLET") ? model->leftNav() : from->navigator();
    if (nav)
        nav->pushView(QStringLiteral("PropertyInfoView"), {}, ViewNavigator::SlideRight);
}
