// The class factory. Every instance is made here: memory from the product
// pool (core/ProductPool.h), the constructor, the first shared pointer with the factory's deleter. Each
// creatable class has one static creator, entered under its interned class
// name, so that instances can be made by class name (from files, scripts,
// the clipboard, service requests and network peers).
#pragma once

#include "core/Name.h"
#include "core/ProductPool.h"

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace VNT {

class Instance;

// Base of every factory product. Products are allocated from the product
// pool and their deleting destructor gives the memory back to it, with the
// size of the product's own class.
template <class Base>
class AbstractFactoryProduct {
public:
    virtual ~AbstractFactoryProduct() = default;
    virtual const Name& getClassName() const = 0;

    // The only deallocation function: a class-scope one without the size
    // would be chosen over it.
    static void operator delete(void* memory, std::size_t size) { ProductPool::releaseProduct(memory, size); }
    // Only the factory places products, into memory it allocated itself.
    static void* operator new(std::size_t, void* memory) noexcept { return memory; }
    static void operator delete(void*, void*) noexcept {}
    static void* operator new(std::size_t) = delete;
    static void* operator new[](std::size_t) = delete;
};

template <class Base>
class Creatable : public AbstractFactoryProduct<Base> {
public:
    typedef AbstractFactoryProduct<Base> Product;

    // The static creator of one creatable class.
    class ICreator {
    public:
        // The product as the factory's base: the creator knows its class,
        // so no run-time cast is needed.
        virtual std::shared_ptr<Base> create() const = 0;

    protected:
        ~ICreator() = default;
    };

    // The deleter of every shared pointer the factory hands out: detaches the
    // children (each becomes a root with the usual announcements), then
    // destroys the product.
    struct Deleter {
        void operator()(Base* product) const {
            product->detachChildrenForDelete();
            delete product;
        }
    };

    // A new instance of the class registered under the name; empty when no
    // creator is registered under it.
    static std::shared_ptr<Base> create(const Name* className);

    // A new instance of C, whether or not C is registered by name. A
    // constructor that throws leaves nothing behind.
    template <class C, class... Args>
    static std::shared_ptr<C> createInstance(Args&&... args) {
        static_assert(alignof(C) <= alignof(std::max_align_t), "products are aligned as malloc aligns");
        void* memory = ProductPool::allocateProduct(sizeof(C));
        C* product;
        try {
            product = new (memory) C(std::forward<Args>(args)...);
        } catch (...) {
            ProductPool::releaseProduct(memory, sizeof(C));
            throw;
        }
        // If the control block cannot be made, the deleter is applied.
        return std::shared_ptr<C>(product, Deleter());
    }

    // A later registration under the same name replaces the earlier one.
    static void registerCreator(const Name& className, const ICreator* creator);
    static void unregisterCreator(const Name& className, const ICreator* creator);
};

// The registry of creators is the instance factory's alone; its members are
// compiled once, in Creatable.cpp.
extern template class Creatable<Instance>;

// Makes C, derived from B, a creatable class named ClassName. The class's
// registration makes its one creator, which registers the class for the
// whole run:
//     Part::creator();
template <class C, class B, const char* ClassName>
class FactoryProduct : public B {
public:
    // The interned class name, declared on first use.
    static const Name& className() {
        static const Name& name = Name::declare(ClassName);
        return name;
    }
    const Name& getClassName() const override { return className(); }

    class Creator : public Creatable<Instance>::ICreator {
    public:
        Creator() { Creatable<Instance>::registerCreator(className(), this); }
        ~Creator() { Creatable<Instance>::unregisterCreator(className(), this); }
        std::shared_ptr<Instance> create() const override { return Creatable<Instance>::createInstance<C>(); }
    };

    // The class's one creator, made and registered by the first call.
    static const Creator& creator() {
        static const Creator instance;
        return instance;
    }

protected:
    template <class... Args>
    explicit FactoryProduct(Args&&... args) : B(std::forward<Args>(args)...) {}
};

// The same class name without a creator: classes that are not made by name.
// A null ClassName gives the null name.
template <class B, const char* ClassName>
class NonFactoryProduct : public B {
public:
    static const Name& className() {
        static const Name& name = Name::declare(ClassName);
        return name;
    }
    const Name& getClassName() const override { return className(); }

protected:
    template <class... Args>
    explicit NonFactoryProduct(Args&&... args) : B(std::forward<Args>(args)...) {}
};

}  // namespace VNT
