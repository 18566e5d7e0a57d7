#pragma once

#include "BVWebService/WebServices/OLJsonRecord.h"
#include "BVWebService/WebServices/Updates/OLServerProduct.h"

#include <QList>

#include <memory>

// The product catalogue of the signed-in user. One entry that fails to decode
// fails the whole catalogue.
class OLServerProducts {
public:
    OLServerProducts() = default;
    virtual ~OLServerProducts() = default;

    virtual QList<OLServerProductPtr> products() const { return m_products; }
    virtual void setProducts(const QList<OLServerProductPtr> &products) { m_products = products; }

    static std::shared_ptr<OLServerProducts> fromJson(const OLJsonValue &json);
    virtual OLJsonValue toJson() const;

private:
    QList<OLServerProductPtr> m_products;
};

using OLServerProductsPtr = std::shared_ptr<OLServerProducts>;
