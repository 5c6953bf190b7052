import Box from '@mui/material/Box';
import Card from '@mui/material/Card';
import { NOT_FOUND_IMAGE_URL } from './remoteImages';
import { useImageFailed } from './useImageFailed';

/** The 404 card: shown for unknown addresses and wherever a result is empty. */
export function NotFoundCard() {
  const [failed, onError] = useImageFailed();
  return (
    <Card raised>
      <div className="error-content">
        <div className="error-img">
          <img
            src={NOT_FOUND_IMAGE_URL}
            alt="Page not found"
            width="100%"
            onError={onError}
            style={failed ? { visibility: 'hidden' } : undefined}
          />
        </div>
        <div className="error-info">
          <Box component="h1" className="error_title" sx={{ my: 0 }}>
            404
          </Box>
          <Box component="p" className="error_subtitle" sx={{ mt: 0 }}>
            你仿佛来到了没有知识的荒原。
          </Box>
        </div>
      </div>
    </Card>
  );
}
