import SearchIcon from '@mui/icons-material/Search';
import Box from '@mui/material/Box';
import IconButton from '@mui/material/IconButton';
import type { SxProps, Theme } from '@mui/material/styles';
import { useId, useState, type InputHTMLAttributes } from 'react';

interface StandardFieldProps extends Omit<InputHTMLAttributes<HTMLInputElement>, 'id' | 'size'> {
  label: string;
  /** Called by the magnifier button at the field's end. */
  onSearchClick: () => void;
  fullWidth?: boolean;
  sx?: SxProps<Theme>;
}

const EASE = '200ms cubic-bezier(0, 0, 0.2, 1)';

/**
 * A text field in the kit's "standard" look (a label that floats up on focus or when filled, an
 * underline that turns primary on focus) with a magnifier button at its end. Drawn here with
 * the kit's theme because the kit's own input parts weigh 19 KB of the bundle.
 */
export function StandardField({
  label,
  onSearchClick,
  fullWidth,
  sx,
  onFocus,
  onBlur,
  onChange,
  ...input
}: StandardFieldProps) {
  const id = useId();
  const [focused, setFocused] = useState(false);
  const [typed, setTyped] = useState(String(input.defaultValue ?? '') !== '');
  const filled = input.value !== undefined ? String(input.value) !== '' : typed;
  const shrink = focused || filled;
  return (
    <Box
      sx={[
        {
          display: 'inline-flex',
          flexDirection: 'column',
          position: 'relative',
          minWidth: 0,
          verticalAlign: 'top',
          width: fullWidth ? '100%' : undefined,
        },
        ...(Array.isArray(sx) ? sx : [sx]),
      ]}
    >
      <Box
        component="label"
        htmlFor={id}
        sx={{
          position: 'absolute',
          left: 0,
          top: 0,
          transformOrigin: 'top left',
          transform: shrink ? 'translate(0, -1.5px) scale(0.75)' : 'translate(0, 20px) scale(1)',
          transition: `color ${EASE}, transform ${EASE}`,
          typography: 'body1',
          lineHeight: '1.4375em',
          color: focused ? 'primary.main' : 'text.secondary',
          whiteSpace: 'nowrap',
          overflow: 'hidden',
          textOverflow: 'ellipsis',
          maxWidth: shrink ? '133%' : '100%',
        }}
      >
        {label}
      </Box>
      <Box
        sx={{
          mt: 2,
          display: 'flex',
          alignItems: 'center',
          position: 'relative',
          typography: 'body1',
          lineHeight: '1.4375em',
          color: 'text.primary',
          cursor: 'text',
          '&::before': {
            content: '"\\00a0"',
            position: 'absolute',
            left: 0,
            right: 0,
            bottom: 0,
            borderBottom: '1px solid rgba(0, 0, 0, 0.42)',
            transition: `border-bottom-color ${EASE}`,
            pointerEvents: 'none',
          },
          '&:hover::before': focused
            ? {}
            : { borderBottom: '2px solid', borderColor: 'text.primary' },
          '&::after': {
            content: '""',
            position: 'absolute',
            left: 0,
            right: 0,
            bottom: 0,
            borderBottom: '2px solid',
            borderColor: 'primary.main',
            transform: focused ? 'scaleX(1)' : 'scaleX(0)',
            transition: `transform ${EASE}`,
            pointerEvents: 'none',
          },
        }}
      >
        <Box
          component="input"
          id={id}
          type="text"
          {...input}
          onFocus={(event) => {
            setFocused(true);
            onFocus?.(event);
          }}
          onBlur={(event) => {
            setFocused(false);
            onBlur?.(event);
          }}
          onChange={(event) => {
            setTyped(event.target.value !== '');
            onChange?.(event);
          }}
          sx={{
            font: 'inherit',
            letterSpacing: 'inherit',
            color: 'currentColor',
            p: '4px 0 5px',
            border: 0,
            boxSizing: 'content-box',
            background: 'none',
            height: '1.4375em',
            m: 0,
            display: 'block',
            minWidth: 0,
            width: '100%',
            outline: 0,
          }}
        />
        <Box
          sx={{ display: 'flex', height: '0.01em', maxHeight: '2em', alignItems: 'center', ml: 1 }}
        >
          <IconButton aria-label="search" type="button" onClick={onSearchClick}>
            <SearchIcon />
          </IconButton>
        </Box>
      </Box>
    </Box>
  );
}
