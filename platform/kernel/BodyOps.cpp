// Operations on whole bodies through the shape kernel. See BodyOps.h.
#include "platform/kernel/BodyOps.h"

#include "platform/kernel/BodyBuilding.h"
#include "platform/kernel/Booleans.h"

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>

using namespace body_build;

outcome api_ent_area(ENTITY* ent, double req_rel_accy, double& area, double& est_rel_accy) {
    (void)req_rel_accy;
    API_BEGIN
        check_alive(ent);
        shape_convert::guarded([&] {
            TopoDS_Shape s;
            if (is_BODY(ent)) s = world_shape(static_cast<BODY*>(ent));
            else if (is_FACE(ent)) s = face_shape(static_cast<FACE*>(ent));
            else sys_error(kernel_message(KERNEL_WRONG_TYPE));
            GProp_GProps props;
            est_rel_accy = BRepGProp::SurfaceProperties(s, props, 1e-12);
            area = props.Mass();
        });
    API_END
    return result;
}
