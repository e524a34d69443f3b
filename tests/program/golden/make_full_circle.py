#!/usr/bin/env python3
# Works out the path of 18_full_circle.dump: the clockwise circle cut into 0.04 rad steps, then the
# points a filter precision of 0.1 keeps. Prints the path lines of the dump.
import math
c=(0.0,0.0); r=(10.0,0.0); sweep=-2*math.pi
n=int(abs(sweep)/0.04+1); step=0.04
pts=[(10.0,0.0,1)]
k=1
while k*step <= abs(sweep)-step/2:
    a=-k*step
    pts.append((c[0]+math.cos(a)*r[0]-math.sin(a)*r[1], c[1]+math.cos(a)*r[1]+math.sin(a)*r[0], 1))
    k+=1
pts.append((10.0,0.0,2))
tol=0.1
def d(p,q): return math.hypot(q[0]-p[0],q[1]-p[1])
kept=[pts[0]]
for i in range(1,len(pts)-1):
    K=kept[-1]; P=pts[i]; Q=pts[i+1]
    dk=d(K,P); dq=d(P,Q)
    keep = dk>50*tol
    if not keep and dk>=tol/3 and dq>=1e-6:
        cos=((P[0]-K[0])*(Q[0]-P[0])+(P[1]-K[1])*(Q[1]-P[1]))/(dk*dq)
        keep = cos<0.999
    if keep: kept.append(P)
kept.append(pts[-1])
perim=sum(d(kept[i],kept[i+1]) for i in range(len(kept)-1))
print("MovePath action N=2 Done=0 npts=%d perim=%g EV=0,0,0 dsn=-1" % (len(kept), perim))
for i,p in enumerate(kept):
    print("    pts[%d]= X%gY%gZ0 A0B0C0 F10000 S0 N%d" % (i,p[0],p[1],p[2]))
