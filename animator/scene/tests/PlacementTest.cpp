// Placement under a parent: the two link compositions against a numpy oracle on random links, the
// parent parts of the link flags, and attaching and detaching a parent while keeping the placement.
#include "animator/scene/Placement.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iomanip>
#include <random>
#include <string>

#include "animator/scene/DependencyOrder.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/tests/LinkSceneFixture.h"
#include "util/M3D.h"

namespace {

using linktest::LinkScene;

class Placement : public LinkScene {
protected:
    std::mt19937 random{20261217};
    double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); }
    void RandomRigid(double m[4][4]) {
        M3D_MatIdentity(m);
        M3D_MatRotateEuler(m, 1, Uniform(-3, 3), Uniform(-3, 3), Uniform(-3, 3));
        m[3][0] = Uniform(-5, 5), m[3][1] = Uniform(-5, 5), m[3][2] = Uniform(-5, 5);
    }
    void RandomVector(double v[3], double lo, double hi) {
        for (int i = 0; i < 3; ++i) v[i] = Uniform(lo, hi);
    }
    // A random link: rotation prer, offsets, link point and axes; scales when asked.
    void RandomLink(NodeHeader* e, bool scaled) {
        ElementRecord* f = Elem_AsFull(e);
        double r[4][4];
        RandomRigid(r);
        Link_SetPrerFromMatrix(&f->transformParams, r);
        RandomVector(f->transformParams.poff, -3, 3);
        RandomVector(f->transformParams.loff, -2, 2);
        RandomVector(f->transformParams.lrot, -180, 180);
        if (scaled) {
            RandomVector(f->transformParams.pres, 0.5, 2);
            RandomVector(f->transform.ownScale, 0.5, 2);
            RandomVector(f->transform.accumulatedScale, 0.5, 2);
        }
    }
};

void Put(std::ostream& out, const double* v, int n) {
    for (int i = 0; i < n; ++i) out << ' ' << v[i];
}
void Put(std::ostream& out, const double m[4][4]) { Put(out, &m[0][0], 16); }

TEST_F(Placement, CompositionsAgreeWithTheOracleOnRandomLinks) {
    NodeHeader* q = Make(kKindGroup);
    NodeHeader* e = Make(kKindGroup, q);
    NodeHeader* root = Make(kKindGroup);
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/compose-XXXXXX";
    const int fd = mkstemp(path.data());
    ASSERT_GE(fd, 0);
    close(fd);
    {
        std::ofstream out(path);
        out << std::setprecision(17);
        const uint32_t flagChoices[] = {0, 1u, 1u << 1, 1u << 2, 6u, 1u << 3, 1u << 31, (1u << 31) | 1u | (1u << 3)};
        for (int n = 0; n < 200; ++n) {
            const int kind = 1 + n % 2;
            NodeHeader* x = n % 5 == 4 ? root : e;
            NodeHeader* parent = Node_GetParent(x);
            RandomLink(x, true);
            RandomLink(q, true);
            ElementRecord* f = Elem_AsFull(x);
            ElementRecord* qf = Elem_AsFull(q);
            RandomRigid(f->transform.animation);
            RandomRigid(qf->transform.unscaledPlacement);
            RandomRigid(qf->transform.transform);
            RandomRigid(qf->transform.fullChain);
            f->head.hierarchy.linkFlags = flagChoices[n % 8];
            f->head.hierarchy.linkType = kind;
            const double a[3] = {f->transform.accumulatedScale[0], f->transform.accumulatedScale[1],
                                 f->transform.accumulatedScale[2]};
            if (kind == 1) Link_ComposeType1(x, parent, nullptr);
            else Link_ComposeType2(x, parent, nullptr);
            const TransformParams& p = f->transformParams;
            out << kind << ' ' << f->head.hierarchy.linkFlags;
            Put(out, p.prer);
            for (const double* v : std::initializer_list<const double*>{p.pres, p.poff, p.loff, p.lrot, f->transform.ownScale, a})
                Put(out, v, 3);
            Put(out, f->transform.animation);
            out << ' ' << (parent ? 1 : 0);
            for (const double* v : std::initializer_list<const double*>{qf->transformParams.loff, qf->transformParams.lrot,
                                                                qf->transform.accumulatedScale})
                Put(out, v, 3);
            Put(out, qf->transform.unscaledPlacement);
            Put(out, qf->transform.transform);
            Put(out, qf->transform.fullChain);
            Put(out, f->transform.unscaledPlacement);
            Put(out, f->transform.rest);
            Put(out, f->transform.transform);
            Put(out, f->transform.fullChain);
            out << '\n';
        }
    }
    const char* source = std::getenv("SUITE_SOURCE_DIR");
    const std::string script = std::string(source ? source : ".") + "/animator/scene/tests/link_compose_reference.py";
    FILE* pipe = popen(("/usr/bin/python3 " + script + " '" + path + "' 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string text;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) text += buffer;
    const int status = pclose(pipe);
    unlink(path.c_str());
    EXPECT_EQ(status, 0) << text;
    EXPECT_EQ(text, "200 cases, 0 failures\n");
}

TEST_F(Placement, RootOfLinkTypeOneTakesItsAnimation) {
    NodeHeader* g = Make(kKindGroup);
    ElementRecord* f = Elem_AsFull(g);
    for (double& s : f->transform.ownScale) s = 1;
    M3D_MatIdentity(f->transform.animation);
    M3D_MatTranslate(f->transform.animation, 1, 2, 3);
    Hier_RelinkToParent(g);
    EXPECT_EQ(f->transform.accumulatedScale[1], 1.0);
    double expected[4][4];
    M3D_MatIdentity(expected);
    M3D_MatTranslate(expected, 1, 2, 3);
    EXPECT_TRUE(M3D_MatEqual(f->transform.transform, expected));
}

TEST_F(Placement, LinkFlagsChooseWhatOfTheParentIsFollowed) {
    NodeHeader* q = Make(kKindGroup);
    NodeHeader* e = Make(kKindGroup, q);
    ElementRecord* qf = Elem_AsFull(q);
    M3D_MatIdentity(qf->transform.unscaledPlacement);
    M3D_MatRotateZ(qf->transform.unscaledPlacement, 1.0);
    M3D_MatTranslate(qf->transform.unscaledPlacement, 4, 0, 0);
    ElementRecord* f = Elem_AsFull(e);
    for (double& s : f->transform.ownScale) s = 1;
    const struct {
        uint32_t flags;
        bool turned, moved;
    } cases[] = {{0, true, true}, {1u << 1, false, true}, {1u << 2, true, false}, {6u, false, false}};
    for (const auto& k : cases) {
        f->head.hierarchy.linkFlags = k.flags;
        Hier_RelinkToParent(e);
        const double (*t6)[4] = f->transform.transform;
        EXPECT_EQ(std::abs(t6[0][0] - 1.0) > 1e-9, k.turned) << k.flags;
        EXPECT_EQ(std::abs(t6[3][0]) > 1e-9, k.moved) << k.flags;
    }
}

TEST_F(Placement, AttachingKeepsTheWorldPlacementOfRandomHierarchies) {
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE(round);
        std::vector<NodeHeader*> all;
        for (int i = 0; i < 6; ++i) {
            NodeHeader* parent = i > 0 && i % 3 != 0 ? all[size_t(random() % size_t(i))] : nullptr;
            NodeHeader* x = Make(kKindGroup, parent);
            RandomLink(x, false);
            ElementRecord* f = Elem_AsFull(x);
            for (double& s : f->transform.ownScale) s = 1;
            M3D_MatIdentity(f->transform.animation);   // the keys carry nothing here: the link does all
            all.push_back(x);
        }
        Hier_UpdateAll();
        NodeHeader* e = all[4];
        NodeHeader* q = all[2];
        if (Node_IsAncestorOrSelf(e, q)) std::swap(e, q);
        double before[4][4];
        Elem_GetTransformMatrix(e, before);

        Hier_AttachKeepingPlacement(e, q);
        Hier_RebuildLinks();
        Hier_RelinkToParent(e);
        double after[4][4];
        Elem_GetTransformMatrix(e, after);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_NEAR(after[r][c], before[r][c], 1e-9);
        EXPECT_EQ(Node_GetParent(e), q);
        EXPECT_TRUE(Node_GetLinkFlags(e) >> 31);

        Hier_DetachKeepingPlacement(e);   // the turn stays; the position is the keys' to carry
        Elem_GetTransformMatrix(e, after);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(after[r][c], before[r][c], 1e-9);
        EXPECT_EQ(Node_GetParent(e), nullptr);
        Scene_FreeAll();
        Scene_Reset();
        Scene_RegisterStandardKinds();
    }
}

TEST_F(Placement, DetachingResetsTheOffsetByKindAndDropsTypeNine) {
    NodeHeader* q = Make(kKindGroup);
    NodeHeader* camera = Make(kKindCamera, q);
    NodeHeader* group = Make(kKindGroup, q);
    for (NodeHeader* x : {camera, group}) {
        ElementRecord* f = Elem_AsFull(x);
        f->transformParams.loff[0] = 2;
        f->transformParams.poff[1] = 5;
        f->constraints.type = 9;
        Hier_DetachKeepingPlacement(x);
    }
    EXPECT_EQ(Elem_AsFull(camera)->transformParams.poff[0], 0.0);
    EXPECT_EQ(Elem_AsFull(camera)->transformParams.poff[1], 0.0);
    EXPECT_EQ(Elem_AsFull(group)->transformParams.poff[0], -2.0);
    EXPECT_EQ(Elem_AsFull(group)->constraints.type, 0);
    EXPECT_EQ(Node_GetLinkFlags(camera) >> 31, 0u);
}

}  // namespace
