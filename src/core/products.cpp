/*
 * Finds a product row by its four-character wire code, scanning kProducts in order.
 */
#include "core/products.h"

namespace quarvel {

const Product* findProduct(std::string_view wire) {
    for (const Product& p : kProducts) {
        if (p.wire == wire) return &p;
    }
    return nullptr;
}

const Product& productOf(std::string_view wire) {
    const Product* p = findProduct(wire);
    // An unmatched code gets kUnknownProduct, whose zero BNLS id makes known() false.
    return p ? *p : kUnknownProduct;
}

}  // namespace quarvel
