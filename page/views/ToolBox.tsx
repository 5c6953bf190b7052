import ExpandLessIcon from '@mui/icons-material/ExpandLess';
import ExpandMoreIcon from '@mui/icons-material/ExpandMore';
import HomeIcon from '@mui/icons-material/Home';
import SettingsIcon from '@mui/icons-material/Settings';
import ZoomInIcon from '@mui/icons-material/ZoomIn';
import ZoomOutIcon from '@mui/icons-material/ZoomOut';
import Grow from '@mui/material/Grow';
import IconButton from '@mui/material/IconButton';
import { useState } from 'react';
import { useNavigate } from '../app/router';
import { useZoom } from '../app/useZoom';

/** The floating column of tools in the bottom right corner, on every view. */
export function ToolBox() {
  const navigate = useNavigate();
  const [expanded, setExpanded] = useState(false);
  const zoom = useZoom();
  return (
    <div className="tool-box">
      <IconButton size="small" color="info" aria-label="add" onClick={() => setExpanded((e) => !e)}>
        {expanded ? <ExpandMoreIcon /> : <ExpandLessIcon />}
      </IconButton>
      <Grow in={expanded} timeout="auto">
        <div className="tools">
          <IconButton size="small" color="info" aria-label="home" onClick={() => navigate('/home')}>
            <HomeIcon />
          </IconButton>
          <IconButton
            size="small"
            color="info"
            aria-label="setting"
            onClick={() => navigate('/settings')}
          >
            <SettingsIcon />
          </IconButton>
          <IconButton size="small" color="info" aria-label="zoomin" onClick={zoom.zoomIn}>
            <ZoomInIcon />
          </IconButton>
          <IconButton size="small" color="info" aria-label="zoomout" onClick={zoom.zoomOut}>
            <ZoomOutIcon />
          </IconButton>
        </div>
      </Grow>
    </div>
  );
}
