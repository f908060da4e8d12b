// Solid primitives made by the shape kernel and brought back as bodies. See Primitives.h.
#include "platform/kernel/Primitives.h"

#include "platform/kernel/BodyBuilding.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepLib.hxx>
#include <BRep_Tool.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <GeomAPI_PointsToBSplineSurface.hxx>
#include <ShapeFix_Solid.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <gp_Ax2.hxx>

#include <cmath>
#include <numbers>

using namespace body_build;

namespace {

// The corners of the n-gon on the ellipse of radii rx, ry at height z, first corner on +x.
TopoDS_Wire EllipsePolygon(double rx, double ry, int n, double z) {
    BRepBuilderAPI_MakePolygon poly;
    for (int k = 0; k < n; ++k) {
        const double a = 2 * std::numbers::pi * k / n;
        poly.Add(gp_Pnt(rx * std::cos(a), ry * std::sin(a), z));
    }
    poly.Close();
    if (!poly.IsDone()) sys_error(geom_message(GEOM_DEGENERATE));
    return poly.Wire();
}

void CheckSides(int nsides) {
    if (nsides < 3) sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
}

}  // namespace

outcome api_solid_block(const position& pt1, const position& pt2, BODY*& body) {
    API_BEGIN
        shape_convert::guarded([&] {
            const position lo(std::min(pt1.x(), pt2.x()), std::min(pt1.y(), pt2.y()), std::min(pt1.z(), pt2.z()));
            const position hi(std::max(pt1.x(), pt2.x()), std::max(pt1.y(), pt2.y()), std::max(pt1.z(), pt2.z()));
            const vector d = hi - lo;
            if (d.x() <= resabs || d.y() <= resabs || d.z() <= resabs) sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
            TopoDS_Shape s = BRepPrimAPI_MakeBox(Pnt(lo), Pnt(hi)).Shape();
            if (WCS* w = wcs_get_active()) s = shape_convert::transformed(s, w->to_model());
            body = body_from_shape(s);
        });
    API_END
    return result;
}

outcome api_solid_cylinder_cone(const position& pt1, const position& pt2, double major_radius, double minor_radius,
                                double top_radius, const position* xpt, BODY*& body) {
    API_BEGIN
        shape_convert::guarded([&] {
            const vector axis = pt2 - pt1;
            const double h = axis.len();
            check_positive(h);
            if (major_radius < 0 || top_radius < 0 || (major_radius <= resabs && top_radius <= resabs))
                sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
            if (std::fabs(major_radius - minor_radius) > resabs) sys_error(geom_message(GEOM_NOT_CONVERTED));
            gp_Ax2 ax(Pnt(pt1), Dir(axis));
            if (xpt) {
                const vector off = *xpt - pt1;
                const vector across = off - ((off % axis) / (h * h)) * axis;
                if (across.len() > resabs) ax.SetXDirection(Dir(across));
            }
            TopoDS_Shape s;
            if (std::fabs(major_radius - top_radius) <= resabs)
                s = BRepPrimAPI_MakeCylinder(ax, major_radius, h).Shape();
            else
                s = BRepPrimAPI_MakeCone(ax, major_radius, top_radius, h).Shape();
            body = body_from_shape(s);
        });
    API_END
    return result;
}

outcome api_solid_sphere(const position& centre, double radius, BODY*& body) {
    API_BEGIN
        shape_convert::guarded([&] {
            check_positive(radius);
            body = body_from_shape(BRepPrimAPI_MakeSphere(Pnt(centre), radius).Shape());
        });
    API_END
    return result;
}

outcome api_make_torus(double major_radius, double minor_radius, BODY*& body) {
    API_BEGIN
        shape_convert::guarded([&] {
            check_positive(minor_radius);
            if (!(major_radius > minor_radius + resabs)) sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
            body = body_from_shape(BRepPrimAPI_MakeTorus(major_radius, minor_radius).Shape());
        });
    API_END
    return result;
}

outcome api_make_prism(double height, double radius1, double radius2, int nsides, BODY*& body) {
    API_BEGIN
        shape_convert::guarded([&] {
            check_positive(height);
            check_positive(radius1);
            check_positive(radius2);
            CheckSides(nsides);
            const TopoDS_Face base = BRepBuilderAPI_MakeFace(EllipsePolygon(radius1, radius2, nsides, -height / 2), true);
            body = body_from_shape(BRepPrimAPI_MakePrism(base, gp_Vec(0, 0, height)).Shape());
        });
    API_END
    return result;
}

outcome api_make_pyramid(double height, double radius1, double radius2, double top, int nsides, BODY*& body) {
    API_BEGIN
        shape_convert::guarded([&] {
            check_positive(height);
            check_positive(radius1);
            check_positive(radius2);
            CheckSides(nsides);
            if (top < 0) sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
            BRepOffsetAPI_ThruSections loft(Standard_True, Standard_True);
            loft.AddWire(EllipsePolygon(radius1, radius2, nsides, -height / 2));
            if (top <= resabs) {
                loft.AddVertex(BRepBuilderAPI_MakeVertex(gp_Pnt(0, 0, height / 2)));
            } else {
                const double f = top / radius1;
                loft.AddWire(EllipsePolygon(top, radius2 * f, nsides, height / 2));
            }
            loft.CheckCompatibility(Standard_False);
            loft.Build();
            if (!loft.IsDone()) sys_error(geom_message(GEOM_DEGENERATE));
            body = body_from_shape(loft.Shape());
        });
    API_END
    return result;
}

outcome api_make_plface(const position& corner1, const position& corner2, const position& corner3, FACE*& face) {
    API_BEGIN
        shape_convert::guarded([&] {
            const vector a = corner2 - corner1, b = corner3 - corner1;
            if ((a * b).len() <= resabs * std::max(a.len(), b.len())) sys_error(geom_message(GEOM_DEGENERATE));
            const TopoDS_Wire w =
                BRepBuilderAPI_MakePolygon(Pnt(corner1), Pnt(corner2), Pnt(corner2 + b), Pnt(corner3), Standard_True);
            face = take_face(body_from_shape(BRepBuilderAPI_MakeFace(w, true).Shape()));
        });
    API_END
    return result;
}

outcome api_wiggle(double width, double depth, double height, int low_x, int high_x, int low_y, int high_y,
                   logical full_amplitude, BODY*& body) {
    API_BEGIN
        shape_convert::guarded([&] {
            check_positive(width);
            check_positive(depth);
            check_positive(height);
            for (int code : {low_x, high_x, low_y, high_y})
                if (code < -2 || code > 2) sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
            const double amp = full_amplitude ? height / 2 : height / 4;
            auto middles = [&](int code, double& a, double& b) {
                const double s = code < 0 ? -amp : amp;
                switch (std::abs(code)) {
                case 0: a = b = 0; break;
                case 1: a = b = s; break;
                default: a = s; b = -s; break;
                }
            };
            // Control heights z[i][j], i along x, j along y; borders from the side codes, inner points the means.
            double z[4][4] = {};
            middles(low_x, z[0][1], z[0][2]);
            middles(high_x, z[3][1], z[3][2]);
            middles(low_y, z[1][0], z[2][0]);
            middles(high_y, z[1][3], z[2][3]);
            for (int i = 1; i < 3; ++i)
                for (int j = 1; j < 3; ++j) z[i][j] = (z[0][j] + z[3][j] + z[i][0] + z[i][3]) / 4;
            TColgp_Array2OfPnt poles(1, 4, 1, 4);
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    poles(i + 1, j + 1) = gp_Pnt(-width / 2 + width * i / 3, -depth / 2 + depth * j / 3, z[i][j]);
            TColStd_Array1OfReal knots(1, 2);
            knots(1) = 0;
            knots(2) = 1;
            TColStd_Array1OfInteger mults(1, 2);
            mults(1) = mults(2) = 4;
            Handle(Geom_BSplineSurface) top = new Geom_BSplineSurface(poles, knots, knots, mults, mults, 3, 3);
            const TopoDS_Face top_face = BRepBuilderAPI_MakeFace(top, resabs);
            // The top's boundary edges, then planar side faces down to the bottom.
            const double zb = -height;
            TopTools_IndexedMapOfShape edges;
            TopExp::MapShapes(top_face, TopAbs_EDGE, edges);
            BRepBuilderAPI_Sewing sew(resabs);
            sew.Add(top_face);
            for (int k = 1; k <= edges.Extent(); ++k) {
                const TopoDS_Edge e = TopoDS::Edge(edges(k));
                TopoDS_Vertex v0, v1;
                TopExp::Vertices(e, v0, v1);
                const gp_Pnt p0 = BRep_Tool::Pnt(v0), p1 = BRep_Tool::Pnt(v1);
                const gp_Pnt q0(p0.X(), p0.Y(), zb), q1(p1.X(), p1.Y(), zb);
                BRepBuilderAPI_MakeWire mw;
                mw.Add(e);
                mw.Add(BRepBuilderAPI_MakeEdge(p1, q1).Edge());
                mw.Add(BRepBuilderAPI_MakeEdge(q1, q0).Edge());
                mw.Add(BRepBuilderAPI_MakeEdge(q0, p0).Edge());
                if (!mw.IsDone()) sys_error(geom_message(GEOM_DEGENERATE));
                sew.Add(BRepBuilderAPI_MakeFace(mw.Wire(), true).Face());
            }
            sew.Add(BRepBuilderAPI_MakeFace(
                        BRepBuilderAPI_MakePolygon(gp_Pnt(-width / 2, -depth / 2, zb), gp_Pnt(width / 2, -depth / 2, zb),
                                                   gp_Pnt(width / 2, depth / 2, zb), gp_Pnt(-width / 2, depth / 2, zb),
                                                   Standard_True),
                        true)
                        .Face());
            sew.Perform();
            const TopoDS_Shape sewn = sew.SewedShape();
            if (sewn.ShapeType() != TopAbs_SHELL) sys_error(geom_message(GEOM_DEGENERATE));
            BRepBuilderAPI_MakeSolid solid(TopoDS::Shell(sewn));
            ShapeFix_Solid fix(solid.Solid());
            fix.Perform();
            body = body_from_shape(fix.Solid());
        });
    API_END
    return result;
}
