/*
 * Passes drawing calls straight to OpenGL's immediate mode, so a GL context must be current at
 * each call. The three line and point methods share drawVertices, which draws nothing while
 * drawing is disabled; colour, line width and point size reach GL even then. Textures are named by
 * the number uploadTexture returns, with 0 standing for none.
 */
#include "app/gl_work_area_canvas.h"

#include <GL/gl.h>

GlWorkAreaCanvas g_work_area_canvas;

namespace {

// Texture coordinates of the four corners: the image's top-left at corner 0, then anticlockwise.
constexpr GLdouble kCornerTexels[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};

}  // namespace

void GlWorkAreaCanvas::setColour(double red, double green, double blue, double alpha) {
    glColor4d(red, green, blue, alpha);
}

void GlWorkAreaCanvas::setLineWidth(double width) {
    glLineWidth(GLfloat(width));
}

void GlWorkAreaCanvas::setPointSize(double size) {
    glPointSize(GLfloat(size));
}

void GlWorkAreaCanvas::lineStrip(int n, const point3d* points) {
    drawVertices(GL_LINE_STRIP, n, points);
}

void GlWorkAreaCanvas::linePairs(int n, const point3d* points) {
    drawVertices(GL_LINES, n, points);
}

void GlWorkAreaCanvas::drawPoints(int n, const point3d* points) {
    drawVertices(GL_POINTS, n, points);
}

void GlWorkAreaCanvas::drawVertices(unsigned mode, int n, const point3d* points) {
    if (!enabled_ || n <= 0) {
        return;
    }
    glBegin(mode);
    for (int i = 0; i < n; ++i) {
        glVertex3d(points[i].x, points[i].y, points[i].z);
    }
    glEnd();
}

unsigned GlWorkAreaCanvas::uploadTexture(const unsigned char* pixels, int width, int height, bool rgba) {
    if (!pixels || width <= 0 || height <= 0) {
        return 0;
    }
    const GLenum format = rgba ? GL_RGBA : GL_RGB;
    GLuint texture = 0;
    // Rows arrive without padding: an RGB image 3 pixels wide has 9 bytes a row, where GL's
    // default alignment of 4 would step 12.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // GL's default minifying filter expects mipmaps; as only level 0 is uploaded, the texture
    // would not be drawn with it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
    // A failed upload gives its name back and returns 0, which drawTexture and deleteTexture both
    // pass over.
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &texture);
        return 0;
    }
    return texture;
}

void GlWorkAreaCanvas::drawTexture(unsigned texture, const point3d corners[4]) {
    if (!enabled_ || texture == 0) {
        return;
    }
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    glBindTexture(GL_TEXTURE_2D, texture);
    glColor4d(0, 0, 0, 1);
    glBegin(GL_QUADS);
    for (int i = 0; i < 4; ++i) {
        glTexCoord2dv(kCornerTexels[i]);
        glVertex3d(corners[i].x, corners[i].y, corners[i].z);
    }
    glEnd();
    glFlush();
    // Left enabled, texturing would also colour the lines and points drawn next.
    glDisable(GL_TEXTURE_2D);
}

void GlWorkAreaCanvas::deleteTexture(unsigned texture) {
    if (texture != 0) {
        const GLuint name = texture;
        glDeleteTextures(1, &name);
    }
}
