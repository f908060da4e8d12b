// Solid primitives and the planar face of three corners. Each call makes a new body (or face); a failure
// makes nothing.
#pragma once

#include "platform/kernel/KernelApi.h"

// A block with pt1 and pt2 diagonally opposite. The corners are in the active working coordinate system and
// the block's sides run along its axes (model coordinates and axes when none is active). Corners that share
// an x, y or z (within resabs) give KERNEL_BAD_ARGUMENT.
outcome api_solid_block(const position& pt1, const position& pt2, BODY*& body);

// A cylinder or cone frustum with its base centre at pt1 and top centre at pt2. The base is a circle of
// major_radius; minor_radius must equal it (elliptical bases are refused with GEOM_NOT_CONVERTED); top_radius
// is the top circle's radius (0: a cone to a point, equal to the base: a cylinder). xpt, when given, turns the
// base's seam towards it. Radii below zero, both ends collapsing or a zero height give KERNEL_BAD_ARGUMENT.
outcome api_solid_cylinder_cone(const position& pt1, const position& pt2, double major_radius, double minor_radius,
                                double top_radius, const position* xpt, BODY*& body);

outcome api_solid_sphere(const position& centre, double radius, BODY*& body);

// A torus about the z axis at the origin: area 4π²Rr, volume 2π²Rr². minor_radius must be below major_radius.
outcome api_make_torus(double major_radius, double minor_radius, BODY*& body);

// An n-sided prism: the polygon whose corners lie on the ellipse of radii radius1 (along x) and radius2
// (along y), first corner on +x, extruded from z = -height/2 to +height/2. At least 3 sides.
outcome api_make_prism(double height, double radius1, double radius2, int nsides, BODY*& body);

// An n-sided pyramid from z = -height/2 to +height/2: the base polygon as the prism's, the top the same polygon
// scaled by top/radius1 (a top of 0 is an apex), the sides ruled between them.
outcome api_make_pyramid(double height, double radius1, double radius2, double top, int nsides, BODY*& body);

// A free planar face (no body) of the parallelogram with corner1 and its neighbours corner2 and corner3.
outcome api_make_plface(const position& corner1, const position& corner2, const position& corner3, FACE*& face);

// A test block of width (x) × depth (y) centred on the z axis, from z = -height to a top that is a single bicubic
// B-spline patch. The top's 4 × 4 control heights: 0 at the corners; along each border the shape code of that
// side (x low, x high, y low, y high) gives the two middle heights as multiples of the amplitude: 0 flat (0, 0),
// 1 a bump (1, 1), 2 a wave (1, -1), negative codes the same turned over; inner heights are the means of their
// row's and column's border heights. The amplitude is height / 2 when `full_amplitude` is set, else height / 4.
// Sizes must be positive and codes within -2..2.
outcome api_wiggle(double width, double depth, double height, int low_x, int high_x, int low_y, int high_y,
                   logical full_amplitude, BODY*& body);
