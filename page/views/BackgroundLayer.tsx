import { BACKGROUND_IMAGE_URL } from '../app/pictures';
import { useImageFailed } from '../app/useImageFailed';

/** The faint wallpaper behind every view. */
export function BackgroundLayer() {
  const [failed, onError] = useImageFailed();
  return (
    <div className="sakura" id="sakura-container">
      <img
        className="background-img"
        alt=""
        src={BACKGROUND_IMAGE_URL}
        onError={onError}
        style={failed ? { visibility: 'hidden' } : undefined}
      />
    </div>
  );
}
