import Box from '@mui/material/Box';
import Card from '@mui/material/Card';
import { NOT_FOUND_IMAGE_URL, NOT_FOUND_IMAGE_RATIO } from '../app/pictures';
import { NOT_FOUND_LINE, NOT_FOUND_TITLE } from '../app/calligraphyTexts';
import { useImageFailed } from '../app/useImageFailed';

/** The 404 card: shown for unknown addresses and wherever a result is empty. */
export function NotFoundCard() {
  const [failed, onError] = useImageFailed();
  return (
    <Card raised>
      <div className="error-content">
        <div className="error-img">
          {/* The picture's box is sized before it arrives, so the card neither jumps when it
              loads nor loses its blue half when it never does. */}
          <Box
            component="img"
            src={NOT_FOUND_IMAGE_URL}
            alt="Page not found"
            onError={onError}
            sx={{
              display: 'block',
              width: '100%',
              aspectRatio: NOT_FOUND_IMAGE_RATIO,
              objectFit: 'cover',
              visibility: failed ? 'hidden' : undefined,
            }}
          />
        </div>
        <div className="error-info">
          <Box component="h1" className="error_title" sx={{ my: 0, lineHeight: 1.2 }}>
            {NOT_FOUND_TITLE}
          </Box>
          <Box component="p" className="error_subtitle" sx={{ mt: 0, lineHeight: 1.5 }}>
            {NOT_FOUND_LINE}
          </Box>
        </div>
      </div>
    </Card>
  );
}
