#pragma once

namespace korva::report {

class DBMemo;
class DBText;
class Image;
class Label;
class Line;
class Shape;
class SubReport;
class SystemVariable;

// One call per element type: Element::accept calls the overload of the element's own type (the
// layout lays out each type in its own function instead of testing types in turn).
class ElementVisitor {
public:
    virtual void visit(Label& label) = 0;
    virtual void visit(DBText& field) = 0;
    virtual void visit(DBMemo& memo) = 0;
    virtual void visit(SystemVariable& variable) = 0;
    virtual void visit(Line& line) = 0;
    virtual void visit(Shape& shape) = 0;
    virtual void visit(Image& image) = 0;
    virtual void visit(SubReport& subReport) = 0;

protected:
    ~ElementVisitor() = default;
};

} // namespace korva::report
