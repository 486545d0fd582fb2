// A couple's junction: nothing is drawn, the couple's lines meet at its
// centre and the children's lines leave from it.
import { PointsConnexion, POINTS_UNION } from './pointsConnexion';

export function VueUnion() {
  return (
    <div className="vue-union">
      <PointsConnexion points={POINTS_UNION} />
    </div>
  );
}
