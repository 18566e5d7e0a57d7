#pragma once

#include <QObject>

#include <memory>

class QWidget;

// The bar shown over a running slide show: it follows the shown slide, opens and closes
// polls, counts responses and carries the countdown, connection information and result
// paging.
class OLRedozivViewController : public QObject, public std::enable_shared_from_this<OLRedozivViewController> {
    Q_OBJECT
public:
    OLRedozivViewController();
    ~OLRedozivViewController() override;

    QWidget *view() const { return m_view.get(); }

    // The view's life-cycle events, sent by the window controller.
    void viewWillAppear();
    void viewWillDisappear();

private:
    std::unique_ptr<QWidget> m_view;
};
