// The collision model of a body: the triangles of its display mesh in world coordinates, with a placement that
// moves (rotation, translation, uniform scale) without rebuilding, and the contact test of two models.
#pragma once

#include <memory>

class RAPID_model {
public:
    RAPID_model();
    ~RAPID_model();
    RAPID_model(const RAPID_model&) = delete;
    RAPID_model& operator=(const RAPID_model&) = delete;

    // Starts a new model, dropping the triangles and placement of the old one. 0 when ready.
    int BeginModel();
    // Adds one triangle (between BeginModel and EndModel). 0 when added.
    int AddTri(const double p1[3], const double p2[3], const double p3[3], int id);
    // Builds the bounding-volume tree. 0 when built (a model without triangles is built and empty).
    int EndModel();

    // Moves the model in the world: every point p goes to s R p + T on top of where it already is (R a
    // rotation, rows first). The tree is kept; a scale other than 1 rescales the stored triangles and refits it.
    void Move(const double R[3][3], const double T[3], double s);

    int num_tris() const;
    bool built() const;
    // A triangle as placed now (for callers that draw or check it).
    void placed_tri(int i, double p1[3], double p2[3], double p3[3]) const;

private:
    friend int RAPID_Collide(const RAPID_model& a, const RAPID_model& b, int flag);
    struct impl;
    std::unique_ptr<impl> d_;
};

enum RAPID_contact_flag { RAPID_ALL_CONTACTS = 1, RAPID_FIRST_CONTACT = 2 };

// The number of touching triangle pairs of the two models where they are placed (at most 1 with
// RAPID_FIRST_CONTACT). An empty or unbuilt model touches nothing.
int RAPID_Collide(const RAPID_model& a, const RAPID_model& b, int flag);
